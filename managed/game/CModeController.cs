using System;
using KorvoEngine;

// The screens the controller builds, by their request numbers (the names
// are what the last-screen entry stores).
public enum eScreens
{
	ScreenMenu = 0,
	ScreenLoader = 1,
	ScreenPlay = 2,
	ScreenSpare3 = 3,
	ScreenSpare4 = 4,
	ScreenReplay = 5,
}

// The game's screen flow: starts the game (orientation, cameras, sound,
// Game Center and Facebook), builds and tears down the menu and the play
// screen, switches the main camera between the plain views (with the tilt
// camera) and the camera picture of the AR kit, loads the environment
// levels, pauses and resumes, and reports scores. A screen request moves
// the flow through Leave (1) and Neutral view (2) to Wait (3); after one
// second Enter (4) applies the screen, and a play screen ends in Playing (5).
public class CModeController : MonoBehaviour
{
	public const float WaitTime = 1.0F;
	public const int StateIdle = 0, StateLeave = 1, StateNeutral = 2, StateWait = 3, StateEnter = 4, StatePlaying = 5;

	static CModeController s_Instance;

	public static int s_State;
	public static bool s_Paused;
	public static float s_DeltaTime;
	public static Camera s_MainCamera;
	public static CTiltCamera s_TiltCamera;
	public static Camera s_OverlayCamera;
	public static Camera s_BackdropCamera;
	public static CSoundPlayer s_SoundPlayer;

	public CGameManager m_GameManager;
	public CMainMenu m_MainMenu;
	public CPlayMenu m_PlayMenu;
	public GameObject[] m_Slots = new GameObject[6];
	public float m_WaitTimer = WaitTime;
	// 0 while the menu is shown, 2 while a game is played.
	public int m_GameMode;
	// The screen last requested: 0 menu, 2 play, 5 replay.
	public int m_Screen;
	// The kind of game, 0 ... 4; 4 is the augmented-reality game.
	public int m_Variant;

	public static CModeController Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoModeController); }
	}

	public CMainMenu MainMenu { get { return m_MainMenu; } }
	public CPlayMenu PlayMenu { get { return m_PlayMenu; } }
	public int GameMode { get { return m_GameMode; } set { m_GameMode = value; } }
	public int Variant { get { return m_Variant; } set { m_Variant = value; } }
	public bool Paused { get { return s_Paused; } set { s_Paused = value; } }
	public CSoundPlayer SoundPlayer { get { return s_SoundPlayer; } }

	public GameObject GetSlot(int i)
	{
		return i >= 0 && i < m_Slots.Length ? m_Slots[i] : null;
	}

	void Start()
	{
		iPhoneKeyboard.autorotateToPortrait = false;
		iPhoneKeyboard.autorotateToPortraitUpsideDown = false;
		iPhoneKeyboard.autorotateToLandscapeLeft = true;
		iPhoneKeyboard.autorotateToLandscapeRight = true;
		Screen.autorotateToPortrait = false;
		Screen.autorotateToPortraitUpsideDown = false;
		Screen.autorotateToLandscapeLeft = true;
		Screen.autorotateToLandscapeRight = true;
		iPhoneSettings.screenCanDarken = true;

		m_GameManager = GetComponent(typeof(CGameManager)) as CGameManager;
		m_Slots = new GameObject[6];
		LoadSlot(0);
		WriteLastScreen(0);

		s_MainCamera = Camera.main;
		if (s_MainCamera == null)
		{
			// A scene whose camera carries no main-camera tag: the camera by its name.
			GameObject viewer = GameObject.Find(CGameLiterals.CameraName);
			if (viewer != null) s_MainCamera = viewer.camera;
		}
		s_TiltCamera = s_MainCamera != null
			? CFlowLookup.Component<CTiltCamera>(s_MainCamera.gameObject, CGameLiterals.TiltCameraClass) : null;
		s_OverlayCamera = CameraOf(CGameLiterals.OverlayCameraName);
		s_BackdropCamera = CameraOf(CGameLiterals.BackdropCameraName);
		GameObject sound = GameObject.Find(CGameLiterals.SoundPlayerObject);
		s_SoundPlayer = sound != null ? sound.GetComponent(typeof(CSoundPlayer)) as CSoundPlayer : null;
		if (s_SoundPlayer != null) s_SoundPlayer.Setup();

		m_WaitTimer = WaitTime;
		Input.multiTouchEnabled = false;
		useGUILayout = false;
		s_Paused = false;

		FacebookManager.loginSucceededEvent += OnFacebookLogin;
		GameCenterManager.playerAuthenticatedEvent += OnPlayerAuthenticated;
		Debug.ReportInfo(CGameLiterals.SocialStartLog);
		GameCenterBinding.authenticateLocalPlayer();
		FacebookBinding.init(CGameLiterals.FacebookApplicationId);
	}

	void OnDestroy()
	{
		FacebookManager.loginSucceededEvent -= OnFacebookLogin;
		GameCenterManager.playerAuthenticatedEvent -= OnPlayerAuthenticated;
	}

	void OnFacebookLogin()
	{
		Debug.ReportInfo(CGameLiterals.FacebookLoginLog);
	}

	void OnPlayerAuthenticated()
	{
		Debug.ReportInfo(CGameLiterals.PlayerAuthenticatedLog);
		GameCenterBinding.loadLeaderboardTitles();
	}

	static Camera CameraOf(string objectName)
	{
		GameObject o = CFlowLookup.Find(objectName);
		return o != null ? o.camera : null;
	}

	static void WriteLastScreen(int screen)
	{
		PlayerPrefs.SetStringOrRaise(CGameLiterals.LastScreenKey, ((eScreens)screen).ToString());
	}

	static bool LowDetail()
	{
		return PlayerPrefs.GetInt(CGameLiterals.LowDetailKey, 0) != 0;
	}

	static GameObject Instantiate(string resource)
	{
		KorvoEngine.Object prefab = Resources.Load(resource);
		if (prefab == null)
		{
			CFlowLookup.Missing(resource);
			return null;
		}
		return KorvoEngine.Object.Replicate(prefab) as GameObject;
	}

	GameObject MakeMenu()
	{
		GameObject menu = Instantiate(CGameLiterals.MenuPrefab);
		if (menu == null) return null;
		m_MainMenu = menu.GetComponent(typeof(CMainMenu)) as CMainMenu;
		if (m_MainMenu != null) m_MainMenu.Init();
		else CFlowLookup.Missing(CGameLiterals.MenuPrefab + "/CMainMenu");
		return menu;
	}

	public void LoadSlot(int slot)
	{
		Debug.ReportInfo(CGameLiterals.LoadSlotLog + (eScreens)slot);
		switch (slot)
		{
		case 0:
			m_Slots[0] = MakeMenu();
			break;
		case 1:
			GameObject loader = Instantiate(CGameLiterals.LoaderPrefab);
			if (loader != null) loader.name = CGameLiterals.LoaderName;
			m_Slots[1] = loader;
			break;
		case 2:
			iPhoneGeneration g = iPhoneSettings.generation;
			bool large = m_Variant != 4 && (g == iPhoneGeneration.iPad1Gen || g == iPhoneGeneration.iPad2Gen);
			m_Slots[2] = Instantiate(large ? CGameLiterals.LargeBoardPrefab : CGameLiterals.BoardPrefab);
			break;
		}
	}

	void Update()
	{
		DeviceOrientation device = Input.deviceOrientation;
		if (device == DeviceOrientation.LandscapeLeft && iPhoneSettings.screenOrientation != iPhoneScreenOrientation.LandscapeLeft)
			iPhoneSettings.screenOrientation = iPhoneScreenOrientation.LandscapeLeft;
		else if (device == DeviceOrientation.LandscapeRight && iPhoneSettings.screenOrientation != iPhoneScreenOrientation.LandscapeRight)
			iPhoneSettings.screenOrientation = iPhoneScreenOrientation.LandscapeRight;
		FlowStep(Time.deltaTime);
	}

	// The Wait state counts down; a replay rebuilds the board on its first
	// frame; at its end the lifetime score is stored and reported and the
	// requested screen is entered.
	public void FlowStep(float frameTime)
	{
		s_DeltaTime = frameTime;
		if (s_State != StateWait) return;
		m_WaitTimer -= frameTime;
		if (m_Screen == 5)
		{
			m_Screen = 2;
			LoadSlot(2);
		}
		if (m_WaitTimer <= 0F)
		{
			CAchievementManager achievements = CAchievementManager.Instance;
			if (achievements != null)
			{
				PlayerPrefs.SetIntOrRaise(CGameLiterals.LifetimeScoreKey, achievements.m_LifetimeScore);
				achievements.ReportProgress(CAchievementIds.Lifetime, (float)achievements.m_LifetimeScore / 50000000F);
			}
			SetState(StateEnter);
			m_WaitTimer = WaitTime;
		}
	}

	public void RequestScreen(int screen)
	{
		Debug.ReportInfo("Screen " + screen + " requested");
		m_Screen = screen;
		WriteLastScreen(screen);
		if (screen == 0)
		{
			DestroyObject(GetSlot(m_GameMode));
			DestroyObject(GameObject.Find(CGameLiterals.ScreenExtraName));
		}
		else if (screen == 5)
		{
			DestroyObject(m_Slots[2]);
			DestroyObject(GameObject.Find(CGameLiterals.ScreenExtraName));
			WriteLastScreen(2);
		}
		SetState(StateLeave);
	}

	static void DestroyObject(GameObject o)
	{
		if (o != null) KorvoEngine.Object.Destroy(o);
	}

	public void SetState(int s)
	{
		s_State = s;
		Debug.ReportInfo(CGameLiterals.FlowStateLog + s + ", screen " + m_Screen + ", last screen " +
			PlayerPrefs.GetString(CGameLiterals.LastScreenKey, ""));
		switch (s)
		{
		case StateLeave:
			Leave();
			break;
		case StateNeutral:
			NeutralView();
			break;
		case StateEnter:
			Enter();
			break;
		}
	}

	void Leave()
	{
		UISliderValue();
		if (m_Screen == 0 || m_Screen == 5)
		{
			if (m_PlayMenu != null) DestroyObject(m_PlayMenu.gameObject);
		}
		else if (m_MainMenu != null)
		{
			DestroyObject(m_MainMenu.gameObject);
		}
		if (s_SoundPlayer != null)
		{
			if (m_Screen == 0) s_SoundPlayer.PlayMenuMusic();
			else if (m_Screen == 2) s_SoundPlayer.PlayTrack(MusicTrack(m_Variant));
		}
		SetState(StateNeutral);
		LoadSlot(1);
		ApplyMode(1);
	}

	// The game music of each kind of game.
	public static int MusicTrack(int variant)
	{
		switch (variant)
		{
		case 1: return 2;
		case 2: return 3;
		case 3: return 4;
		default: return 0;
		}
	}

	// The tilt-sensitivity slider's value is kept for the option sliders.
	static void UISliderValue()
	{
		GameObject o = GameObject.Find(CMenuLiterals.SensitivityKey);
		KorvoToolkit.UISlider slider = o != null ? o.GetComponent(typeof(KorvoToolkit.UISlider)) as KorvoToolkit.UISlider : null;
		if (slider == null) return;
		PlayerPrefs.SetFloatOrRaise(CMenuLiterals.SensitivityKey, slider.Value);
		Debug.ReportInfo(CGameLiterals.SensitivityStoredLog + slider.Value);
	}

	void SetArComponents(bool enabled)
	{
		GameObject main = s_MainCamera != null ? s_MainCamera.gameObject : null;
		foreach (string c in CGameLiterals.ArCameraClasses) CFlowLookup.Enable(main, c, enabled);
	}

	void NeutralView()
	{
		SetState(StateWait);
		if (s_TiltCamera != null) s_TiltCamera.enabled = false;
		SetArComponents(false);
		if (s_MainCamera != null)
		{
			s_MainCamera.ResetProjectionMatrix();
			s_MainCamera.transform.position = new Vector3(0F, 100F, -10F);
			s_MainCamera.transform.rotation = Quaternion.identity;
		}
		if (m_Screen != 0 && m_Screen != 5) LoadSlot(m_Screen);
	}

	void Enter()
	{
		m_WaitTimer = WaitTime;
		ApplyMode(m_Screen);
		if (m_Screen == 0)
		{
			MakeMenu();
			if (s_TiltCamera != null) s_TiltCamera.enabled = true;
			if (s_MainCamera != null) s_MainCamera.nearClipPlane = 5.0F;
			Behaviour tracker = s_MainCamera != null ? CFlowLookup.Behaviour(s_MainCamera.gameObject, CGameLiterals.ArCameraClasses[0]) : null;
			if (tracker != null && tracker.enabled)
			{
				tracker.SendMessage(CGameLiterals.TrackerStopMessage, null);
				GL.Clear(false, true, new Color(0F, 0F, 0F, 1F));
			}
		}
		else
		{
			GameObject play = Instantiate(CGameLiterals.PlayScreenPrefab);
			CPlayMenu menu = play != null ? play.GetComponent(typeof(CPlayMenu)) as CPlayMenu : null;
			if (menu != null) menu.Init();
			m_PlayMenu = menu;
			CHUD hud = CHUD.Instance;
			if (hud != null) hud.FindEnvironment();
			if (m_Variant == 4)
			{
				if (s_TiltCamera != null) s_TiltCamera.enabled = false;
				if (s_MainCamera != null) s_MainCamera.ResetProjectionMatrix();
				SetArComponents(true);
				GameObject target = CFlowLookup.Find(CGameLiterals.ArTargetName);
				PlaceBoardForCameraPicture(target);
				CFlowLookup.Enable(target, CGameLiterals.TrackableHandlerClass, true);
				CFlowLookup.Enable(target, CGameLiterals.ArTargetClass, true);
				Debug.ReportInfo(CGameLiterals.CameraPictureLog);
			}
			else
			{
				if (s_TiltCamera != null) s_TiltCamera.enabled = true;
				if (s_MainCamera != null) s_MainCamera.nearClipPlane = NearClip();
			}
		}
		DestroyObject(m_Slots[1]);
	}

	// The AR game: the board's cube goes onto the target's anchor (so the
	// tracking handler, enabled after this, shows and hides it with the
	// target), and the rest of the board, the HUD with it, stays before the
	// camera as in the plain views, without the frame that would cover the
	// picture.
	void PlaceBoardForCameraPicture(GameObject target)
	{
		GameObject board = m_Slots[2];
		GameObject cube = CFlowLookup.Find(CGameLiterals.CubeName);
		if (board == null || cube == null || target == null || s_MainCamera == null) return;
		Transform anchor = target.transform.FindChildNamed(CGameLiterals.ArAnchorName);
		if (anchor == null) anchor = target.transform;
		cube.transform.parent = anchor;
		cube.transform.localPosition = Vector3.zero;
		cube.transform.localRotation = Quaternion.identity;
		cube.transform.localScale = Vector3.one;
		Transform eye = s_MainCamera.transform;
		board.transform.position = eye.position + eye.forwardAxis * CGameLiterals.ArBoardDistance;
		board.transform.rotation = eye.rotation;
		GameObject frame = CFlowLookup.Find(CGameLiterals.BoardFrameName);
		if (frame != null && frame.renderer != null) frame.renderer.enabled = false;
	}

	// 5 on the first two iPad generations or on the editor's platform, else 3.
	public static float NearClip()
	{
		iPhoneGeneration g = iPhoneSettings.generation;
		bool large = g == iPhoneGeneration.iPad1Gen || g == iPhoneGeneration.iPad2Gen || (int)Application.platform == 0;
		return large ? 5.0F : 3.0F;
	}

	public void ApplyMode(int mode)
	{
		switch (mode)
		{
		case 0:
			m_GameMode = 0;
			Debug.ReportInfo(CGameLiterals.MenuModeLog);
			if (s_TiltCamera != null) s_TiltCamera.m_StartPosition = new Vector3(0F, 0F, -5F);
			if (s_MainCamera != null) s_MainCamera.transform.localEulerAngles = Vector3.zero;
			if (s_OverlayCamera != null) s_OverlayCamera.enabled = false;
			Resources.UnloadUnusedAssets();
			break;
		case 1:
			Debug.ReportInfo(CGameLiterals.LeaveModeLog);
			if (s_MainCamera != null) s_MainCamera.transform.position = new Vector3(0F, 100F, -10F);
			DestroyObject(GameObject.Find(CGameLiterals.EnvironmentName));
			LightmapSettings.lightmaps = new LightmapData[0];
			int level = EnvironmentLevel(m_Variant, m_Screen, LowDetail());
			if (level >= 0) Application.LoadLevelAdditive(level);
			Resources.UnloadUnusedAssets();
			break;
		case 2:
			Play();
			break;
		}
	}

	// The environment level a leave loads: the camera picture's room for the
	// AR game (also when a replay asks for it: the request still reads 5
	// here), the menu's room, or the play room unless low detail keeps the
	// flat backdrop; -1 for none.
	public static int EnvironmentLevel(int variant, int screen, bool lowDetail)
	{
		if (variant == 4 && (screen == 2 || screen == 5) && !lowDetail) return 9;
		if (screen == 0) return 1;
		return lowDetail ? -1 : 1;
	}

	void Play()
	{
		m_GameMode = 2;
		Debug.ReportInfo(CGameLiterals.PlayModeLog + (eScreens)2);
		CGameManager.s_Playing = true;
		if (s_OverlayCamera != null) s_OverlayCamera.enabled = true;
		if (s_SoundPlayer != null) s_SoundPlayer.PrepareGameSounds(m_Variant);
		SetState(StatePlaying);
		Resources.UnloadUnusedAssets();
		if (s_TiltCamera != null)
		{
			s_TiltCamera.m_StartPosition = new Vector3(0F, 0F, -9F);
			s_TiltCamera.m_Dolly = 2.0F;
			s_TiltCamera.m_DollyTarget = 0.0F;
		}
		CHUD hud = CHUD.Instance;
		if (hud != null)
		{
			switch (m_Variant)
			{
			case 0:
			case 2:
			case 4:
				hud.m_Timed = false;
				hud.m_MoveLimited = true;
				if (m_Variant == 2) hud.AddEnergy(20);
				break;
			case 1:
			case 3:
				hud.m_Timed = true;
				hud.m_MoveLimited = false;
				float limit = m_Variant == 1 ? 120F : 90F;
				hud.m_StageTime = limit;
				hud.m_TimeLeft = limit;
				GameObject frame = CFlowLookup.Find(CGameLiterals.TimedMaterialTarget);
				Material m = Resources.Load(CGameLiterals.TimedMaterial) as Material;
				if (frame != null && frame.renderer != null && m != null) frame.renderer.sharedMaterial = m;
				else if (m == null) CFlowLookup.Missing(CGameLiterals.TimedMaterial);
				Resources.UnloadUnusedAssets();
				break;
			}
		}
		if (m_Variant != 4 && LowDetail())
		{
			if (s_MainCamera != null) s_MainCamera.clearFlags = 3;
			if (s_BackdropCamera != null) s_BackdropCamera.enabled = true;
			if (s_TiltCamera != null)
			{
				s_TiltCamera.m_Dolly = 0F;
				s_TiltCamera.m_DollyTarget = 0F;
			}
		}
	}

	public void UseSolidBackground()
	{
		if (s_MainCamera != null) s_MainCamera.clearFlags = 2;
		if (s_BackdropCamera != null) s_BackdropCamera.enabled = false;
	}

	// The pause flag and the time scale change together.
	public void SetPause(bool paused)
	{
		s_Paused = paused;
		Time.timeScale = paused ? 0F : 1F;
	}

	public void Resume()
	{
		SetPause(false);
	}

	// Sends the score to the leaderboard of the current kind of game; any
	// other variant reports nothing.
	public void ReportScore(int score)
	{
		if (m_Variant < 0 || m_Variant >= CGameLiterals.Leaderboards.Length) return;
		GameCenterBinding.reportScore((long)score, CGameLiterals.Leaderboards[m_Variant]);
	}

	public bool IsPaused()
	{
		return s_Paused;
	}
}
