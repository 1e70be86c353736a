using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;

// The script of every main-menu button: where it sits and where it goes
// while its page is hidden, its click sound, and the tap handler that runs
// the main-menu flow (the kind of game, starting it, Game Center's views,
// links, the options and their saving).
public class CMenuButton : MonoBehaviour
{
	public UISprite m_Sprite;
	public int m_Style;
	public int m_Group;
	public int m_Sound;
	public Vector3 m_OffPosition;
	public Vector3 m_HomePosition;
	public Vector3 m_HomeScale;
	public bool m_Slides;

	// One table per page: button name to case number, built on first use.
	static readonly Dictionary<string, int>[] s_Tables = new Dictionary<string, int>[CMainMenu.PageCount];

	public UISprite Sprite { get { return m_Sprite; } set { m_Sprite = value; } }
	public int Style { get { return m_Style; } set { m_Style = value; } }
	public int Group { get { return m_Group; } set { m_Group = value; } }
	public int Sound { get { return m_Sound; } set { m_Sound = value; } }
	public Vector3 OffPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 AwayPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 HomePosition { get { return m_HomePosition; } set { m_HomePosition = value; } }
	public Vector3 HomeScale { get { return m_HomeScale; } set { m_HomeScale = value; } }
	public bool Slides { get { return m_Slides; } set { m_Slides = value; } }

	void Start()
	{
		if (name == CMenuLiterals.SpriteButtonA || name == CMenuLiterals.SpriteButtonB)
			m_Sprite = GetComponent(typeof(UISprite)) as UISprite;
	}

	public void Init()
	{
		IUIObject control = (IUIObject)GetComponent(typeof(UIControl));
		control.AddInputDelegate(OnInput);
		Vector3 local = transform.localPosition;
		m_HomePosition = local;
		m_HomeScale = transform.lossyScale;
		m_OffPosition = OffPositionOf(local);
		if (name == CMenuLiterals.DeviceLimitedName)
		{
			UIToggle state = GetComponent("UIToggle") as UIToggle;
			if (state != null)
			{
				state.SetState(1);
				state.controlIsEnabled = false;
				int generation = (int)iPhoneSettings.generation;
				if (generation == 10 || generation == 8 || generation == 9)
				{
					state.SetState(0);
					state.controlIsEnabled = true;
				}
			}
		}
		UIButton button = GetComponent(typeof(UIButton)) as UIButton;
		if (m_Style == 2 && button != null) button.SetControlState(UIControlState.Disabled);
		if (m_Sound >= 1 && m_Sound <= 3 && button != null)
		{
			GameObject source = GameObject.Find(CMenuLiterals.SoundObjects[m_Sound - 1]);
			button.soundOnClick = source != null ? source.GetComponent("AudioSource") : null;
		}
	}

	// x above 0 goes to 8, below 0 to -8; exactly 0 stays.
	public static Vector3 OffPositionOf(Vector3 local)
	{
		if (local.x > 0F) local.x = 8F;
		else if (local.x < 0F) local.x = -8F;
		return local;
	}

	public IEnumerator SwitchLater(int target)
	{
		yield return new WaitForSeconds(0F);
		CModeController.Instance.RequestScreen(target);
	}

	static Dictionary<string, int> Table(int page)
	{
		if (s_Tables[page] != null) return s_Tables[page];
		string[] names;
		switch (page)
		{
		case 0:
			names = new string[] { CMenuLiterals.KindButtons[0], CMenuLiterals.KindButtons[4], CMenuLiterals.KindButtons[2],
				CMenuLiterals.KindButtons[1], CMenuLiterals.KindButtons[3], CMenuLiterals.Options, CMenuLiterals.More };
			break;
		case 1:
			names = new string[] { CMenuLiterals.Play, CMenuLiterals.Achievements, CMenuLiterals.Leaderboard, CMenuLiterals.Help,
				CMenuLiterals.Back };
			break;
		case 2:
			names = new string[] { CMenuLiterals.LinkButtons[0], CMenuLiterals.LinkButtons[1], CMenuLiterals.LinkButtons[2],
				CMenuLiterals.LinkButtons[3], CMenuLiterals.Back };
			break;
		case 5:
			names = new string[] { CMenuLiterals.Start, CMenuLiterals.Info, CMenuLiterals.Back };
			break;
		default:
			names = new string[] { CMenuLiterals.Back };
			break;
		}
		Dictionary<string, int> table = new Dictionary<string, int>(names.Length);
		for (int i = 0; i < names.Length; ++i) table[names[i]] = i;
		s_Tables[page] = table;
		return table;
	}

	public void OnInput(UIPointer pointer)
	{
		if (pointer.evt != UIPointerEvent.Tap || pointer.hitInfo.transform == null) return;
		CMainMenu menu = CMainMenu.Instance;
		int page = menu.GetPageNumber();
		string tapped = pointer.hitInfo.transform.name;
		if (tapped == CMenuLiterals.RecalibrateName)
		{
			CTiltCamera tilt = GameObject.Find(CMenuLiterals.CameraName).GetComponent("CTiltCamera") as CTiltCamera;
			if (tilt != null) tilt.Calibrate();
		}
		int entry;
		if (!Table(page).TryGetValue(tapped, out entry)) return;
		Debug.ReportInfo(tapped);
		switch (page)
		{
		case 0: TitlePage(menu, entry); break;
		case 1: KindPage(menu, entry); break;
		case 2:
			if (entry < 4) Application.OpenURL(CMenuLiterals.Links[entry]);
			else menu.ShowPage(0);
			break;
		case 3:
			menu.ShowPage(1);
			menu.ClearScores();
			break;
		case 4: menu.ShowPage(1); break;
		case 5:
			if (entry == 0)
			{
				if (CModeController.Instance.m_Variant == 0) RunCoroutine(SwitchLater(2));
			}
			else if (entry == 2)
			{
				menu.ShowPage(1);
			}
			break;
		case 6: LeaveOptions(menu); break;
		}
	}

	// Kinds 0 ... 4 in table order choose variants 0, 4, 2, 1, 3.
	static readonly int[] s_TitleVariants = { 0, 4, 2, 1, 3 };

	void TitlePage(CMainMenu menu, int entry)
	{
		if (entry < 5)
		{
			int variant = s_TitleVariants[entry];
			CModeController.Instance.m_Variant = variant;
			Material material = Resources.Load(CMenuLiterals.KindMaterials[variant], typeof(Material)) as Material;
			GameObject preview = GameObject.Find(CMenuLiterals.PreviewName);
			if (preview != null && preview.renderer != null) preview.renderer.sharedMaterial = material;
			menu.ShowPage(1);
		}
		else if (entry == 5)
		{
			CSoundPlayer sound = CSoundPlayer.Instance;
			Slider(CMenuLiterals.MusicSliderName).Value = sound.m_MusicVolume;
			Slider(CMenuLiterals.EffectsSliderName).Value = sound.m_EffectSource.volume;
			Slider(CMenuLiterals.SensitivityKey).Value = PlayerPrefs.GetFloat(CMenuLiterals.SensitivityKey);
			LowDetailToggle().SetState(PlayerPrefs.GetInt(CGameLiterals.LowDetailKey));
			menu.ShowPage(6);
		}
		else
		{
			menu.ShowPage(2);
		}
	}

	void KindPage(CMainMenu menu, int entry)
	{
		switch (entry)
		{
		case 0: RunCoroutine(SwitchLater(2)); break;
		case 1: GameCenterBinding.showAchievements(); break;
		case 2: GameCenterBinding.showLeaderboardWithTimeScopeAndCategory(2, CGameLiterals.Leaderboards[CModeController.Instance.m_Variant]); break;
		case 3: menu.ShowPage(4); break;
		case 4: menu.ShowPage(0); break;
		}
	}

	// Saves all four options, changed or not. The music entry takes the
	// sound player's music volume, which the slider sets and every fade
	// ends at: the menu music's own volume is still rising for a while
	// after a return to the menu.
	void LeaveOptions(CMainMenu menu)
	{
		CSoundPlayer sound = CSoundPlayer.Instance;
		PlayerPrefs.SetFloatOrRaise(CGameLiterals.EffectsVolumeKey, sound.m_EffectSource.volume);
		PlayerPrefs.SetFloatOrRaise(CGameLiterals.MusicVolumeKey, sound.m_MusicVolume);
		PlayerPrefs.SetFloatOrRaise(CMenuLiterals.SensitivityKey, Slider(CMenuLiterals.SensitivityKey).Value);
		int lowDetail = LowDetailToggle().StateNum;
		PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, lowDetail);
		Debug.ReportInfo("Low detail: " + lowDetail);
		menu.ShowPage(0);
	}

	static UISlider Slider(string objectName)
	{
		return (UISlider)GameObject.Find(objectName).GetComponent(typeof(UISlider));
	}

	static UIToggle LowDetailToggle()
	{
		return (UIToggle)GameObject.Find(CMenuLiterals.LowDetailToggleName).GetComponent(typeof(UIToggle));
	}
}
