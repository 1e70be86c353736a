using System.Collections;
using System.Collections.Generic;
using System.IO;
using KorvoEngine;
using KorvoToolkit;

// A button of the in-game menu: where it sits and where it goes when its
// page is hidden, its click sound, and the tap handler that runs the
// in-game flow (pause, resume, options, quit, replay, Game Center, the
// Facebook share). Which button was tapped is told by the hit object's
// name, the page by the play menu.
public class CGameMenuButton : MonoBehaviour
{
	public UISprite m_Sprite;
	public int m_Style;
	public int m_Group;
	public int m_Sound;
	public Vector3 m_OffPosition;
	public Vector3 m_HomePosition;
	public bool m_Slides;

	public UISprite Sprite { get { return m_Sprite; } set { m_Sprite = value; } }
	public int Style { get { return m_Style; } set { m_Style = value; } }
	public int Group { get { return m_Group; } set { m_Group = value; } }
	public int Sound { get { return m_Sound; } set { m_Sound = value; } }
	public Vector3 OffPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 AwayPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 HomePosition { get { return m_HomePosition; } set { m_HomePosition = value; } }

	// The cases of each page's buttons.
	const int Pause = 1, Resume = 2, Quit = 3, Options = 4, Achievements = 5, Leaderboard = 6, Back = 7,
		Replay = 8, Share = 9, Continue = 10;

	static Dictionary<string, int>[] s_Pages = new Dictionary<string, int>[5];

	static Dictionary<string, int> Table(int page)
	{
		if (s_Pages[page] != null) return s_Pages[page];
		Dictionary<string, int> t;
		switch (page)
		{
		case 0:
			t = new Dictionary<string, int>(1);
			t.Add(CGameLiterals.PauseButtonName, Pause);
			break;
		case 1:
			t = new Dictionary<string, int>(5);
			t.Add(CGameLiterals.ResumeButtonName, Resume);
			t.Add(CGameLiterals.QuitButtonName, Quit);
			t.Add(CGameLiterals.OptionsButtonName, Options);
			t.Add(CGameLiterals.AchievementsButtonName, Achievements);
			t.Add(CGameLiterals.LeaderboardButtonName, Leaderboard);
			break;
		case 2:
			t = new Dictionary<string, int>(1);
			t.Add(CGameLiterals.ResumeButtonName, Back);
			break;
		case 3:
			t = new Dictionary<string, int>(3);
			t.Add(CGameLiterals.QuitButtonName, Quit);
			t.Add(CGameLiterals.ReplayButtonName, Replay);
			t.Add(CGameLiterals.ShareButtonName, Share);
			break;
		default:
			t = new Dictionary<string, int>(1);
			t.Add(CGameLiterals.ResumeButtonName, Continue);
			break;
		}
		s_Pages[page] = t;
		return t;
	}

	void Start()
	{
		if (name == CGameLiterals.SpriteButtonName) m_Sprite = (UISprite)GetComponent(typeof(UISprite));
	}

	// Registers with the control (which must be a toolkit control), remembers
	// the home position and the one off screen (x to -3.5 or 3.5 by its sign,
	// or y to -3.5 at x = 0), and sets the disabled style and the click sound.
	public void Init()
	{
		// The cast fails, before anything changes, on an object without a toolkit control.
		IUIObject control = GetComponent(typeof(UIControl)) as IUIObject;
		if (control == null) throw new System.InvalidCastException(name + ": no toolkit control to register with");
		control.AddInputDelegate(OnInput);
		Vector3 local = transform.localPosition;
		m_HomePosition = local;
		if (local.x < 0F) local.x = -3.5F;
		else if (local.x > 0F) local.x = 3.5F;
		else local.y = -3.5F;
		m_OffPosition = local;
		UIButton button = GetComponent(typeof(UIButton)) as UIButton;
		if (m_Style == 2 && button != null) button.SetControlState(UIControlState.Disabled);
		if (m_Sound >= 1 && m_Sound <= 3 && button != null)
		{
			GameObject source = GameObject.Find(CMenuLiterals.SoundObjects[m_Sound - 1]);
			button.soundOnClick = source != null ? source.GetComponent("AudioSource") : null;
		}
	}

	public void OnInput(UIPointer pointer)
	{
		if (pointer.evt != UIPointerEvent.Tap || pointer.hitInfo.transform == null) return;
		CPlayMenu menu = CPlayMenu.Instance;
		if (menu == null) return;
		Tapped(menu.GetPageNumber(), pointer.hitInfo.transform.name);
	}

	// The flow of a tap on the named button on the page.
	public void Tapped(int page, string buttonName)
	{
		CPlayMenu menu = CPlayMenu.Instance;
		if (buttonName == CMenuLiterals.GameRecalibrateName)
		{
			CalibrateOn(CMenuLiterals.CameraName);
			CalibrateOn(CMenuLiterals.SecondCameraName);
		}
		if (menu == null || page < 0 || page > 4) return;
		int action;
		if (!Table(page).TryGetValue(buttonName, out action)) return;
		Debug.ReportInfo(CGameLiterals.InGameTapLog + page + " " + buttonName);
		CModeController mode = CModeController.Instance;
		switch (action)
		{
		case Pause:
			if (mode != null) mode.SetPause(true);
			menu.ShowPage(1);
			menu.m_FadeState = 1;
			if (menu.m_CameraEffect != null)
			{
				menu.m_CameraEffect.enabled = true;
				menu.m_CameraEffect.amount = 0F;
			}
			break;
		case Resume:
			menu.ShowPage(0);
			menu.m_FadeState = 2;
			if (mode != null) mode.SetPause(false);
			break;
		case Quit:
			if (page == 1)
			{
				// Quitting a game in progress records its score as the game over would.
				CGameManager manager = CGameManager.Instance;
				CHUD hud = CHUD.Instance;
				if (manager != null && hud != null) manager.RecordScore(hud.m_Score);
				Leave(0, false);
			}
			else
			{
				Leave(0, true);
			}
			break;
		case Options:
			menu.ShowPage(2);
			break;
		case Achievements:
			GameCenterBinding.showAchievements();
			break;
		case Leaderboard:
			// The AR game has no leaderboard of its own here.
			if (mode != null && mode.m_Variant >= 0 && mode.m_Variant <= 3)
				GameCenterBinding.showLeaderboardWithTimeScopeAndCategory(2, CGameLiterals.Leaderboards[mode.m_Variant]);
			break;
		case Back:
			menu.ShowPage(1);
			break;
		case Replay:
			Leave(5, true);
			break;
		case Share:
			ShareScore();
			break;
		case Continue:
			ContinuePlay(menu, mode);
			break;
		}
	}

	static void CalibrateOn(string cameraObject)
	{
		CTiltCamera tilt = CFlowLookup.Component<CTiltCamera>(CFlowLookup.Find(cameraObject), CGameLiterals.TiltCameraClass);
		if (tilt != null) tilt.Calibrate();
	}

	// Quit and replay: the game stops, the effect goes off at once, the
	// environment goes, and the screen is asked for on a later frame, after
	// the objects are gone.
	void Leave(int screen, bool switchFirst)
	{
		CGameManager.s_Playing = false;
		CModeController mode = CModeController.Instance;
		if (mode != null) mode.SetPause(false);
		if (switchFirst) RunCoroutine(SwitchLater(screen));
		Camera main = CModeController.s_MainCamera;
		ColorOffsetEffect effect = main != null
			? CFlowLookup.Component<ColorOffsetEffect>(main.gameObject, CGameLiterals.CameraEffectClass) : null;
		if (effect != null)
		{
			effect.amount = 0F;
			effect.enabled = false;
		}
		for (int i = 0; i < 2; ++i)
		{
			GameObject environment = GameObject.Find(CGameLiterals.EnvironmentName);
			if (environment != null) KorvoEngine.Object.DestroyImmediate(environment);
		}
		if (mode != null) mode.UseSolidBackground();
		if (!switchFirst) RunCoroutine(SwitchLater(screen));
	}

	public IEnumerator SwitchLater(int screen)
	{
		yield return new WaitForSeconds(0F);
		CModeController mode = CModeController.Instance;
		if (mode != null) mode.RequestScreen(screen);
	}

	void ContinuePlay(CPlayMenu menu, CModeController mode)
	{
		menu.ShowPage(0);
		menu.m_FadeState = 2;
		GameObject cube = CFlowLookup.Find(CGameLiterals.CubeName);
		Behaviour rotator = CFlowLookup.Behaviour(cube, CGameLiterals.CubeRotatorClass);
		if (rotator != null) rotator.enabled = true;
		CHUD hud = CHUD.Instance;
		if (hud != null) hud.m_Busy = false;
		if (mode != null) mode.SetPause(false);
		Time.timeScale = 1F;
		GameObject slider = GameObject.Find(CMenuLiterals.SensitivityKey);
		if (slider != null)
		{
			slider.transform.localPosition += new Vector3(-10F, 0F, 0F);
			GameObject recalibrate = GameObject.Find(CMenuLiterals.GameRecalibrateName);
			if (recalibrate != null) recalibrate.transform.localPosition += new Vector3(-10F, 0F, 0F);
		}
		foreach (string objectName in CGameLiterals.ResultLayerObjects)
		{
			GameObject o = GameObject.Find(objectName);
			if (o != null && o.layer == CGameLiterals.ResultLayer)
				o.transform.localPosition += new Vector3(0F, -10F, 0F);
		}
	}

	// Posts the score to Facebook, with the snapshot when the HUD took one;
	// logged out, it only asks for the log-in.
	void ShareScore()
	{
		if (!FacebookBinding.isLoggedIn())
		{
			FacebookBinding.login();
			return;
		}
		CModeController mode = CModeController.Instance;
		int variant = mode != null ? mode.m_Variant : 0;
		string kind = variant >= 1 && variant <= 4 ? CGameLiterals.ShareModeTexts[variant] : CGameLiterals.ShareModeTexts[0];
		CHUD hud = CHUD.Instance;
		int score = hud != null ? hud.m_Score : 0;
		string message = CGameLiterals.ShareLead + score + CGameLiterals.ShareMiddle + kind + CGameLiterals.ShareEnd;
		if (hud == null || hud.m_Snapshot == null)
		{
			FacebookBinding.postMessageWithLinkAndLinkToImage(message, CGameLiterals.ShareLink, CGameLiterals.ShareLinkName,
				CGameLiterals.ShareImageLink, CGameLiterals.ShareCaption);
		}
		else
		{
			string path = Path.Combine(Application.persistentDataPath, CGameLiterals.SnapshotFile);
			File.WriteAllBytes(path, hud.m_Snapshot.EncodeToPNG());
			FacebookBinding.postImage(path, message);
		}
		UIButton share = CFlowLookup.Component<UIButton>(CFlowLookup.Find(CGameLiterals.ShareButtonName), CGameLiterals.ButtonClass);
		if (share != null) share.controlIsEnabled = false;
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null) achievements.ReportProgress(CAchievementIds.Share, 1.0F);
	}
}
