using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;

// The progress of the game's 28 achievements, kept in the preferences and
// reported to the game service; a popup with the title when one is
// completed. Also the counters and flags by which the board and the HUD
// follow achievement conditions across turns and games.
public class CAchievementManager : MonoBehaviour
{
	static CAchievementManager s_Instance;

	public GameObject m_Popup;
	public UISpriteText m_PopupText;
	public List<GameCenterAchievementMetadata> m_Metadata;
	public int m_LifetimeScore;
	public int m_Variant4Counter;
	public bool m_EnergyStreak;
	public bool m_Millionaire;
	public bool m_SpecialStreak;
	public int m_LineCounter;

	// Seconds before the stored progress is sent again.
	public const float ResendDelay = 60F;

	public static CAchievementManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoAchievementManager); }
	}

	void Start()
	{
		SetUp();
	}

	void OnDestroy()
	{
		GameCenterManager.achievementMetadataLoadedEvent -= OnMetadataLoaded;
	}

	public void SetUp()
	{
		GameCenterBinding.authenticateLocalPlayer();
		GameCenterManager.achievementMetadataLoadedEvent -= OnMetadataLoaded;
		GameCenterManager.achievementMetadataLoadedEvent += OnMetadataLoaded;
		GameCenterBinding.retrieveAchievementMetadata();

		m_Popup = GameObject.Find(CGameLiterals.PopupName);
		GameObject title = GameObject.Find(CGameLiterals.PopupTextName);
		m_PopupText = title != null ? title.GetComponent(typeof(UISpriteText)) as UISpriteText : null;

		if (PlayerPrefs.GetInt(CGameLiterals.AchievementFirstRunKey) == 0)
			FirstRun();

		m_LifetimeScore = PlayerPrefs.GetInt(CGameLiterals.LifetimeScoreKey);
		m_Variant4Counter = PlayerPrefs.GetInt(CGameLiterals.Variant4CounterKey);
		m_Millionaire = PlayerPrefs.GetFloat(CAchievementIds.All[12]) == 1F;
		StartResend();
	}

	// The first start writes every achievement's progress as 0 and both counters as 0.
	public static void FirstRun()
	{
		PlayerPrefs.SetIntOrRaise(CGameLiterals.AchievementFirstRunKey, 1);
		foreach (string key in CAchievementIds.All)
			PlayerPrefs.SetFloatOrRaise(key, 0F);
		PlayerPrefs.SetIntOrRaise(CGameLiterals.LifetimeScoreKey, 0);
		PlayerPrefs.SetIntOrRaise(CGameLiterals.Variant4CounterKey, 0);
	}

	public void StartResend()
	{
		RunCoroutine(Resend());
	}

	IEnumerator Resend()
	{
		yield return new WaitForSeconds(ResendDelay);
		foreach (string key in CAchievementIds.All)
			GameCenterBinding.reportAchievement(key, PlayerPrefs.GetFloat(key) * 100F);
	}

	public void AddLine()
	{
		m_LineCounter++;
	}

	public void ReportProgress(string key, float fraction)
	{
		float stored = PlayerPrefs.GetFloat(key);
		if (!PlayerPrefs.HasKey(key))
		{
			Debug.ReportInfo(CGameLiterals.UnknownAchievement + key);
			return;
		}
		if (stored == 1F || fraction < stored || fraction < 0F) return;
		if (fraction > 1F) fraction = 1F;
		PlayerPrefs.SetFloatOrRaise(key, fraction);
		GameCenterBinding.reportAchievement(key, fraction * 100F);
		if (fraction == 1F)
		{
			if (m_PopupText != null) m_PopupText.Text = GetTitle(key);
			if (m_Popup != null && m_Popup.animation != null)
			{
				m_Popup.animation.Rewind();
				m_Popup.animation.Play();
			}
		}
	}

	public string GetTitle(string identifier)
	{
		if (m_Metadata == null || m_Metadata.Count == 0)
		{
			Debug.ReportInfo(CGameLiterals.NoMetadata);
			return CGameLiterals.DefaultTitle;
		}
		foreach (GameCenterAchievementMetadata m in m_Metadata)
			if (m.identifier == identifier) return m.title;
		Debug.ReportInfo(CGameLiterals.NoTitle + identifier);
		return CGameLiterals.DefaultTitle;
	}

	public void OnMetadataLoaded(List<GameCenterAchievementMetadata> metadata)
	{
		m_Metadata = metadata;
	}
}
