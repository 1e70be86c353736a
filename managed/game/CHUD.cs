using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;

// The flow of a game: score and stage targets, level, round and stage, the
// energy gauge or the countdown, the cascade level of the turn and the
// game's statistics, shown on the heads-up display. Clearing a stage raises
// the stage event; running out of energy or time, or completing the last
// round, raises the game-over event.
public class CHUD : MonoBehaviour
{
	// The statistics of one game, in their stored order.
	public struct s_StageStats
	{
		public int m_BestCombo;
		public int m_CornerTriples;
		public int m_FourMatches;
		public int m_FiveMatches;
		public int m_SixMatches;
		public int m_BestCascade;
		public int m_BandSpecials;
		public int m_FaceSweeps;
		public int m_LineSpecials;
		public int m_OppositeSweeps;
		public int m_DoubleLineSpecials;
		public int m_AllFaceSweeps;
		public int m_CornerSweeps;
		public int m_Recolours;
		public int m_BonusSpecials;
		public int m_Overshoot;
		public int m_TargetTotal;
		public int m_TurnScoreTotal;
	}

	public const int MaxEnergy = 20;
	public const float BarFloor = 0.011F;

	static CHUD s_Instance;

	public UISpriteText m_RoundStageText;
	public UISpriteText m_ScoreText;
	public UISpriteText m_TimerText;
	public Renderer m_BackgroundA;
	public Renderer m_BackgroundB;
	public List<Material> m_BackgroundMaterials = new List<Material>();
	public GameObject m_Environment;
	public AsyncOperation m_LevelLoad;
	public Material m_ScoreBarMaterial;
	public Material m_TimerBarMaterial;
	public GameObject m_StagePrefab;
	public GameObject m_FlashPrefab;
	public Texture2D m_Snapshot;
	public CFlashEffect m_FlashEffect;

	EventHandler m_StageHandlers;
	EventHandler m_GameOverHandlers;

	public int m_Level = 1;
	public int m_Round = 1;
	public int m_Stage = 1;
	public int m_Target = 5000;
	public int m_StageStart = 0;
	public int m_LevelStep = 5000;
	public bool m_MoveLimited = false;
	public int m_Energy = MaxEnergy;
	public bool m_Timed = true;
	public float m_TimeLeft = 120F;
	public float m_SecondAccumulator = 0F;
	public float m_StageTime = 120F;
	public int m_Score = 0;
	public int m_TurnScore = 0;
	public int m_CascadeLevel = 1;
	public float m_ShownProgress = 0F;
	public float m_Progress = 0F;
	public bool m_StageClearedPending = false;
	public bool m_Fading = false;
	public bool m_FadeDirection = false;
	public bool m_Busy = false;
	public int m_LowDetail = 0;
	public float m_BarFill = 0F;
	public bool m_SnapshotTaken = false;
	// How many flashes were asked for (the tiles ask one each as they pop).
	public int m_FlashRequests = 0;
	public s_StageStats m_Stats;

	public static CHUD Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoHUD); }
	}

	// Raised when a stage is cleared. Handlers are combined under the HUD's lock.
	public event EventHandler m_StageEvent
	{
		add { lock (this) { m_StageHandlers = (EventHandler)Delegate.Combine(m_StageHandlers, value); } }
		remove { lock (this) { m_StageHandlers = (EventHandler)Delegate.Remove(m_StageHandlers, value); } }
	}

	// Raised when the game ends.
	public event EventHandler m_GameOverEvent
	{
		add { lock (this) { m_GameOverHandlers = (EventHandler)Delegate.Combine(m_GameOverHandlers, value); } }
		remove { lock (this) { m_GameOverHandlers = (EventHandler)Delegate.Remove(m_GameOverHandlers, value); } }
	}

	public int Level { get { return m_Level; } }

	static int Variant
	{
		get
		{
			CModeController mode = CModeController.Instance;
			return mode != null ? mode.m_Variant : 0;
		}
	}

	static void SetMusicSwitch(bool on)
	{
		CSoundPlayer sound = CModeController.s_SoundPlayer;
		if (sound != null && sound.m_MusicSwitch != null)
			sound.m_MusicSwitch.enabled = on;
	}

	static void Show(UISpriteText text, string value)
	{
		if (text != null) text.Text = value;
	}

	static UISpriteText FindText(string name)
	{
		GameObject o = GameObject.Find(name);
		return o != null ? o.GetComponent(typeof(UISpriteText)) as UISpriteText : null;
	}

	static Material FindBarMaterial(string name)
	{
		GameObject o = GameObject.Find(name);
		if (o == null || o.renderer == null) return null;
		Material m = o.renderer.material;
		m.SetFloat(CGameLiterals.BarFillProperty, 0.99F);
		return m;
	}

	// A fill never drops to the cutoff that would hide the whole bar.
	static float Floored(float fill)
	{
		return fill <= 0.01F ? BarFloor : fill;
	}

	void WriteBar(Material bar, float fill)
	{
		m_BarFill = Floored(fill);
		if (bar != null) bar.SetFloat(CGameLiterals.BarFillProperty, m_BarFill);
	}

	public bool FlashAllowed
	{
		get
		{
			return m_LowDetail == 0 && (iPhoneSettings.generation == iPhoneGeneration.iPad2Gen
				|| Application.platform == RuntimePlatform.OSXEditor);
		}
	}

	void Start()
	{
		SetUp();
	}

	public void SetUp()
	{
		m_ScoreText = FindText(CGameLiterals.ScoreTextName);
		m_ScoreBarMaterial = FindBarMaterial(CGameLiterals.ScoreBarName);
		m_TimerBarMaterial = FindBarMaterial(CGameLiterals.TimerBarName);
		m_RoundStageText = FindText(CGameLiterals.RoundStageTextName);
		m_TimerText = FindText(CGameLiterals.TimerTextName);
		GameObject flash = GameObject.Find(CGameLiterals.FlashEffectName);
		m_FlashEffect = flash != null ? flash.GetComponent(typeof(CFlashEffect)) as CFlashEffect : null;
		if (Variant == 4)
		{
			PlaceBar(CGameLiterals.ScoreBarName, new Vector3(-3.2F, -4.5F, 0F));
			PlaceBar(CGameLiterals.TimerBarName, new Vector3(3.2F, -4.5F, 0F));
		}

		m_Round = 1;
		m_Stage = 1;
		m_Progress = 0F;
		Show(m_RoundStageText, CGameLiterals.RoundStageStart);

		m_LowDetail = PlayerPrefs.GetInt(CGameLiterals.LowDetailKey);
		m_BackgroundA = FindRenderer(CGameLiterals.BackgroundAName);
		m_BackgroundB = FindRenderer(CGameLiterals.BackgroundBName);
		if (m_BackgroundA != null) m_BackgroundA.enabled = false;
		if (m_BackgroundB != null) m_BackgroundB.enabled = false;
		if (m_LowDetail != 0)
		{
			m_BackgroundMaterials.Clear();
			for (int i = 0; i < 8; i++)
				m_BackgroundMaterials.Add(Resources.Load(CGameLiterals.BackdropMaterialPrefix + i, typeof(Material)) as Material);
			SetBackdrop(m_BackgroundA, m_Round % 8);
			SetBackdrop(m_BackgroundB, (m_Round + 1) % 8);
			if (m_BackgroundA != null) m_BackgroundA.enabled = true;
		}

		m_StageEvent += OnStageCleared;
		m_GameOverEvent += OnGameOver;
		m_StagePrefab = Resources.Load(CGameLiterals.StagePrefab, typeof(GameObject)) as GameObject;
		m_FlashPrefab = Resources.Load(CGameLiterals.FlashPrefab, typeof(GameObject)) as GameObject;

		m_Stats = new s_StageStats();
		m_Stats.m_TargetTotal = 5000;
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null)
		{
			achievements.m_LineCounter = 0;
			achievements.m_SpecialStreak = false;
		}
		m_Snapshot = new Texture2D(Screen.width, Screen.height, TextureFormat.RGB24, false);
		Show(m_TimerText, CGameLiterals.TimerStart);
	}

	static void PlaceBar(string name, Vector3 position)
	{
		GameObject bar = GameObject.Find(name);
		if (bar == null) return;
		bar.transform.TurnBy(new Vector3(90F, 0F, 0F));
		bar.transform.position = position;
	}

	static Renderer FindRenderer(string name)
	{
		GameObject o = GameObject.Find(name);
		return o != null ? o.renderer : null;
	}

	void SetBackdrop(Renderer r, int index)
	{
		if (r != null && index < m_BackgroundMaterials.Count && m_BackgroundMaterials[index] != null)
			r.material = m_BackgroundMaterials[index];
	}

	void Update()
	{
		m_ShownProgress = Mathf.Lerp(m_ShownProgress, m_Progress, 0.1F);
		WriteBar(m_ScoreBarMaterial, 1F - m_ShownProgress);
		StepBackdropFade();
		if (m_Timed && !m_Busy && !CModeController.s_Paused)
			StepCountdown(Time.deltaTime);
		if (m_StageClearedPending)
			StageTransition();
		if (m_LevelLoad != null && m_LevelLoad.isDone)
		{
			FindEnvironment();
			m_LevelLoad = null;
		}
	}

	void StepBackdropFade()
	{
		if (!m_Fading || m_BackgroundA == null) return;
		Material a = m_BackgroundA.material;
		Color c = a.primaryColor;
		c.a = Mathf.Lerp(c.a, m_FadeDirection ? 0F : 1F, 0.04F);
		a.primaryColor = c;
		if (m_FadeDirection && c.a <= 0.5F)
		{
			m_Fading = false;
			SetBackdrop(m_BackgroundA, (m_Round + 1) % 8);
			m_BackgroundA.material.primaryColor = new Color(1F, 1F, 1F, 0F);
			m_BackgroundA.enabled = false;
		}
		else if (!m_FadeDirection && c.a >= 0.95F)
		{
			m_Fading = false;
			SetBackdrop(m_BackgroundB, (m_Round + 1) % 8);
			if (m_BackgroundB != null) m_BackgroundB.enabled = false;
		}
	}

	// The countdown of timed play, advanced by the frame time while the board
	// is idle and the game is not paused.
	public void StepCountdown(float dt)
	{
		m_TimeLeft -= dt;
		m_SecondAccumulator += dt;
		WriteBar(m_TimerBarMaterial, 1F - m_TimeLeft / m_StageTime);
		while (m_SecondAccumulator >= 1F)
		{
			m_SecondAccumulator -= 1F;
			string prefix = m_TimeLeft <= 5F ? CGameLiterals.TimerHurryPrefix : CGameLiterals.TimerPrefix;
			Show(m_TimerText, prefix + m_TimeLeft.ToString(CGameLiterals.TimerFormat));
		}
		SetMusicSwitch(m_TimeLeft > 60F);
		if (m_TimeLeft <= 0F)
		{
			m_Timed = false;
			RaiseGameOver(null);
		}
	}

	void RaiseStage()
	{
		EventHandler handlers = m_StageHandlers;
		if (handlers != null) handlers(this, EventArgs.Empty);
	}

	void RaiseGameOver(object sender)
	{
		EventHandler handlers = m_GameOverHandlers;
		if (handlers != null) handlers(sender, EventArgs.Empty);
	}

	void StageTransition()
	{
		if (FlashAllowed && m_FlashEffect != null)
		{
			m_FlashEffect.enabled = true;
			m_FlashEffect.m_Intensity = 0.6F;
		}
		if (m_Stage == 1)
		{
			if (m_LowDetail != 0)
			{
				m_Fading = true;
				m_FadeDirection = !m_FadeDirection;
				if (m_BackgroundA != null) m_BackgroundA.enabled = true;
				if (m_BackgroundB != null) m_BackgroundB.enabled = true;
			}
			int variant = Variant;
			if (variant != 3)
				ShowRoundResults();
			if (variant != 4 && m_LowDetail == 0)
			{
				if (m_Environment != null) Destroy(m_Environment);
				LightmapSettings.lightmaps = new LightmapData[0];
				Resources.UnloadUnusedAssets();
				RunCoroutine(LoadEnvironment());
			}
		}
		m_StageClearedPending = false;
	}

	// Pauses the board behind the round's results page.
	void ShowRoundResults()
	{
		GameObject cube = GameObject.Find(CGameLiterals.CubeName);
		if (cube != null)
		{
			// The cube's touch rotation, by its class name.
			Behaviour rotator = cube.GetComponent(CGameLiterals.CubeRotatorClass) as Behaviour;
			if (rotator != null) rotator.enabled = false;
		}
		CModeController mode = CModeController.Instance;
		if (mode != null) mode.SetPause(true);
		Time.timeScale = 1F;
		EnableCameraEffect(true);
		MoveResultObjects();
		m_Busy = true;
		ShowResults();
		CPlayMenu menu = CPlayMenu.Instance;
		if (menu != null)
		{
			menu.ShowPage(4);
			menu.m_FadeState = 1;
		}
	}

	// The round's results tint the picture with a colour of their own; the
	// play menu puts the effect's own colour back when its fade out ends.
	public static readonly Color ResultsColour = new Color(0F, 0.0585F, 0.1014F, 0F);

	// Switches the main camera's image effect on at strength 0 for the menu
	// to fade in, with the results' colour for the round's results.
	static void EnableCameraEffect(bool results)
	{
		CPlayMenu menu = CPlayMenu.Instance;
		if (menu == null || menu.m_CameraEffect == null) return;
		menu.m_CameraEffect.enabled = true;
		menu.m_CameraEffect.amount = 0F;
		if (results) menu.m_CameraEffect.colorOffset = ResultsColour;
	}

	static void MoveResultObjects()
	{
		foreach (string name in CGameLiterals.ResultPanels)
		{
			GameObject panel = GameObject.Find(name);
			if (panel != null) panel.transform.localPosition += new Vector3(10F, 0F, 0F);
		}
		foreach (string name in CGameLiterals.ResultLayerObjects)
		{
			GameObject o = GameObject.Find(name);
			if (o != null && o.layer == CGameLiterals.ResultLayer)
				o.transform.localPosition += new Vector3(0F, 10F, 0F);
		}
	}

	IEnumerator LoadEnvironment()
	{
		Application.backgroundLoadingPriority = ThreadPriority.Low;
		AsyncOperation load = Application.LoadLevelAdditiveInBackground((m_Round - 1) % 8 + 1);
		m_LevelLoad = load;
		Debug.ReportInfo(load);
		yield return load;
		Debug.ReportInfo(CGameLiterals.EnvironmentLoaded);
	}

	public void FindEnvironment()
	{
		m_Environment = GameObject.Find(CGameLiterals.EnvironmentName);
	}

	public void SpendMove()
	{
		if (!m_MoveLimited) return;
		m_Energy--;
		if (m_Energy < 15) SetMusicSwitch(false);
		if (m_Energy < 0) m_Energy = 0;
		UpdateEnergyBar();
	}

	public void AddEnergy(int n)
	{
		if (m_Timed) return;
		m_Energy += n;
		if (m_Energy > 14) SetMusicSwitch(true);
		if (m_Energy > MaxEnergy) m_Energy = MaxEnergy;
		UpdateEnergyBar();
	}

	public void UpdateEnergyBar()
	{
		WriteBar(m_TimerBarMaterial, 1F - m_Energy / (float)MaxEnergy);
	}

	void RefreshScore()
	{
		Show(m_ScoreText, m_Score.ToString());
		m_Progress = (m_Score - m_StageStart) / (float)(m_Target - m_StageStart);
	}

	public void AddScore(int n)
	{
		m_TurnScore += n;
		m_Score += n;
		RefreshScore();
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null) achievements.m_LifetimeScore += n;
		if (!m_SnapshotTaken && n > 600 && n < 20000 && KorvoEngine.Random.Range(0, 5) == 0)
		{
			m_SnapshotTaken = true;
			RunCoroutine(TakeSnapshot(KorvoEngine.Random.Range(25, 45) * 0.01F));
		}
	}

	public void NextCascade() { m_CascadeLevel++; }
	public void ResetCascade() { m_CascadeLevel = 1; }

	static void Complete(string key)
	{
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null) achievements.ReportProgress(key, 1F);
	}

	// Ends a turn: the cascade's statistics, then the stage, round and game
	// when the target is reached, then the achievements of the turn.
	public void CloseTurn()
	{
		int variant = Variant;
		m_CascadeLevel--;
		if (m_CascadeLevel > 1)
		{
			CPopupManager popups = CPopupManager.Instance;
			if (popups != null) popups.ShowComboAt(CGameLiterals.ComboPrefix + m_CascadeLevel, -4F, 0F, -2F);
		}
		m_Stats.m_BestCascade = Math.Max(m_Stats.m_BestCascade, m_CascadeLevel);
		m_Stats.m_TurnScoreTotal += m_TurnScore;
		m_TurnScore = 0;
		m_CascadeLevel = 1;
		RefreshScore();

		CAchievementManager achievements = CAchievementManager.Instance;
		if (m_Score >= m_Target)
			ClearStage(variant, achievements);

		if (achievements != null)
		{
			if (variant == 2 && m_Energy < 10) achievements.m_EnergyStreak = false;
			if (m_Score > 999999 && !achievements.m_Millionaire)
			{
				achievements.m_Millionaire = true;
				Complete(CAchievementIds.Millionaire);
			}
			if (achievements.m_LineCounter > 1) Complete(CAchievementIds.DoubleLineTurn);
			achievements.m_LineCounter = 0;
		}
		if (m_MoveLimited && m_Energy < 1)
			RaiseGameOver(null);
	}

	void ClearStage(int variant, CAchievementManager achievements)
	{
		m_Stats.m_TargetTotal += m_Level * m_LevelStep;
		if (++m_Level > 9) m_Level = 5;
		if (variant == 3)
		{
			m_Stage = 5;
			if (++m_Level > 9) m_Level = 5;
		}
		else
			m_Stage++;
		if (m_Stage > 4)
		{
			m_Stage = 1;
			if (m_Round % 8 == 0) m_LevelStep += 5000;
			m_Round++;
			m_SnapshotTaken = false;
		}
		if (m_Round == 9 && m_Stage == 1)
		{
			if (variant < 4) Complete(CAchievementIds.Completions[variant]);
			if (variant != 3)
			{
				m_Stage = 4;
				m_Round = 8;
				RaiseGameOver(null);
			}
		}
		if (variant == 4 && m_Round == 2 && m_Stage == 1 && achievements != null && achievements.m_Variant4Counter < 5)
		{
			achievements.m_Variant4Counter++;
			PlayerPrefs.SetIntOrRaise(CGameLiterals.Variant4CounterKey, achievements.m_Variant4Counter);
			achievements.ReportProgress(CAchievementIds.ARGames, achievements.m_Variant4Counter / 5F);
		}
		if (variant == 0 && m_Energy == 1) Complete(CAchievementIds.ClassicLastMove);
		if (variant == 2 && m_Energy == 1) Complete(CAchievementIds.SurvivalLastMove);
		if (variant == 1 && m_TimeLeft <= 3F) Complete(CAchievementIds.TimedLastSeconds);
		if (achievements != null)
		{
			if (variant == 2 && m_Round == 3 && m_Stage == 1 && achievements.m_EnergyStreak)
				Complete(CAchievementIds.SurvivalStreak);
			if (achievements.m_SpecialStreak) Complete(CAchievementIds.CornerSweepStage);
		}
		if (m_Round >= 4) m_SnapshotTaken = false;
		RaiseStage();
	}

	public void OnStageCleared(object sender, EventArgs e)
	{
		if (m_StagePrefab != null) KorvoEngine.Object.Replicate(m_StagePrefab);
		float[] delays = { 0.35F, 0.45F, 0.55F, 0.65F, 0.75F };
		foreach (float d in delays) RunCoroutine(DelayedFlash(d));
		int variant = Variant;
		if (m_Stage != 1 || variant == 3)
		{
			CPopupManager popups = CPopupManager.Instance;
			Vector3 at = new Vector3(0F, 0F, -3.8F);
			// The AR game keeps the board before its camera, away from the
			// world's origin: the popup goes to the same place in the board's frame.
			CModeController mode = CModeController.Instance;
			GameObject board = variant == 4 && mode != null ? mode.GetSlot(2) : null;
			if (board != null) at = board.transform.position + board.transform.rotation * at;
			if (popups != null) popups.ShowTextAt(CGameLiterals.StageClearedText, at.x, at.y, at.z);
		}
		CSoundPlayer sound = CModeController.s_SoundPlayer;
		if (sound != null) sound.PlayEffect(19);

		m_StageStart = m_Target;
		m_Stats.m_Overshoot += m_Score - m_StageStart;
		m_Target = m_Target + m_Level * m_LevelStep + (m_Score - m_StageStart);
		m_StageStart = m_Score;
		m_Progress = (m_Score - m_StageStart) / (float)(m_Target - m_StageStart);
		m_ShownProgress = m_Progress;
		Show(m_RoundStageText, m_Round + CGameLiterals.RoundStageSeparator + m_Stage);
		Debug.ReportInfo("Stage cleared: round " + m_Round + ", stage " + m_Stage + ", score " + m_Score + ", next target " + m_Target);

		if (variant != 3)
		{
			if (m_Energy < 13) m_Energy = 13;
			m_TimeLeft = 120F;
			UpdateEnergyBar();
		}
		m_StageClearedPending = true;
	}

	public void OnGameOver(object sender, EventArgs e)
	{
		MoveResultObjects();
		CModeController mode = CModeController.Instance;
		if (mode != null)
		{
			mode.SetPause(true);
			mode.ReportScore(m_Score);
		}
		CGameManager.s_Playing = false;
		CGameManager manager = CGameManager.Instance;
		if (manager != null) manager.RecordScore(m_Score);
		Show(FindText(CGameLiterals.GameOverTextName), CGameLiterals.GameOverPrefix + m_Score);
		CPlayMenu menu = CPlayMenu.Instance;
		if (menu != null)
		{
			menu.ShowPage(3);
			EnableCameraEffect(false);
			menu.m_FadeState = 1;
		}
	}

	// The kinds of special the game used, in the order of the results texts:
	// corner sweep, double line, line, recolour, face sweep, band, opposite
	// face, all-face.
	int[] SpecialCounts()
	{
		return new int[] {
			m_Stats.m_CornerSweeps, m_Stats.m_DoubleLineSpecials, m_Stats.m_LineSpecials, m_Stats.m_Recolours,
			m_Stats.m_FaceSweeps, m_Stats.m_BandSpecials, m_Stats.m_OppositeSweeps, m_Stats.m_AllFaceSweeps
		};
	}

	public void ShowResults()
	{
		s_StageStats s = m_Stats;
		string values = s.m_BestCombo + "\n" + s.m_CornerTriples + "\n" + s.m_FourMatches + "\n" + s.m_FiveMatches
			+ "\n" + s.m_SixMatches + "\n" + s.m_BestCascade + "\n\n\n" + s.m_TurnScoreTotal + "\n" + s.m_TargetTotal
			+ "\n" + s.m_Overshoot;
		Show(FindText(CGameLiterals.ResultLabelsName), CGameLiterals.ResultLabels);
		Show(FindText(CGameLiterals.ResultValuesName), values);
		int[] counts = SpecialCounts();
		int kindsUsed = 0;
		for (int i = 0; i < counts.Length; i++)
		{
			Show(FindText(CGameLiterals.ResultSpecialNames[i]), counts[i].ToString());
			if (counts[i] > 0) kindsUsed++;
		}

		if (s.m_Overshoot > 249999) Complete(CAchievementIds.BigOvershoot);
		if (s.m_Overshoot < 5001) Complete(CAchievementIds.Precise);
		if (s.m_CornerTriples == 0) Complete(CAchievementIds.NoCorners);
		if (s.m_DoubleLineSpecials == 2 && s.m_AllFaceSweeps == 1 && s.m_BandSpecials == 0 && s.m_OppositeSweeps == 0
			&& s.m_FaceSweeps == 1 && s.m_Recolours == 1 && s.m_CornerSweeps == 0 && s.m_LineSpecials == 1)
			Complete(CAchievementIds.Pattern);
		if (kindsUsed == 8) Complete(CAchievementIds.AllSpecials);
		if (kindsUsed == 1) Complete(CAchievementIds.OneSpecial);
		if (s.m_DoubleLineSpecials > 5) Complete(CAchievementIds.ManyDoubleLines);

		m_Stats = new s_StageStats();
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null)
		{
			achievements.m_EnergyStreak = true;
			PlayerPrefs.SetIntOrRaise(CGameLiterals.LifetimeScoreKey, achievements.m_LifetimeScore);
			achievements.ReportProgress(CAchievementIds.Lifetime, achievements.m_LifetimeScore / 50000000F);
		}
	}

	public void Flash(float amount)
	{
		m_FlashRequests++;
		if (FlashAllowed && m_FlashEffect != null)
		{
			m_FlashEffect.enabled = true;
			if (m_FlashEffect.m_Intensity < 0.4F)
				m_FlashEffect.m_Intensity += amount;
			if (m_FlashEffect.m_Intensity > 0.35F && m_FlashPrefab != null)
				KorvoEngine.Object.Replicate(m_FlashPrefab);
		}
		else if (KorvoEngine.Random.Range(0, 5) == 0)
			RunCoroutine(DelayedFlash(0.35F));
	}

	IEnumerator TakeSnapshot(float delay)
	{
		yield return new WaitForSeconds(delay);
		yield return new WaitForEndOfFrame();
		m_Snapshot.ReadPixels(new Rect(0F, 0F, Screen.width, Screen.height), 0, 0);
		m_Snapshot.Apply();
		Debug.ReportInfo(CGameLiterals.SnapshotTaken);
	}

	IEnumerator DelayedFlash(float delay)
	{
		yield return new WaitForSeconds(delay);
		if (m_FlashPrefab != null) KorvoEngine.Object.Replicate(m_FlashPrefab);
	}
}
