using KorvoEngine;
using KorvoToolkit;

// The pages of the play screen, each object named as its member.
public enum eGameMenuPages
{
	PagePlaying = 0,
	PagePaused = 1,
	PageOptions = 2,
	PageGameOver = 3,
	PageResults = 4,
}

// The play screen's menu: five pages in front of the camera (0 while
// playing, 1 pause, 2 options, 3 game over, 4 round results), one page
// change at a time, and the fade of the main camera's colour-offset effect
// while the game is paused or a result page is up. The fade steps by a
// fixed amount per frame, so it runs while the time scale is 0.
public class CPlayMenu : MonoBehaviour
{
	public const int PageCount = 5;
	public const int GameOverPage = 3;
	public const int TableRows = 10;
	public const float StepHigh = 0.06F;
	public const float StepLow = 0.16F;
	// The effect's own colour offset, put back when a fade out ends.
	public static readonly Color StartColour = new Color(0.095F, -0.0254F, -0.111F, 0F);

	public Renderer m_Renderer;
	public CGameScoreTable m_ScoreTable;
	public CGameMenuPage[] m_Pages;
	public CGameMenuPage m_CurrentPage;
	public ColorOffsetEffect m_CameraEffect;
	public bool m_Ready;
	bool m_TableShown;
	CGameManager m_GameManager;
	// 0 idle, 1 fading the effect in, 2 fading it out.
	public int m_FadeState;

	static CPlayMenu s_Instance;

	// The lookup logs nothing when there is no play menu (the menu screen has none).
	public static CPlayMenu Instance
	{
		get
		{
			if (s_Instance == null)
				s_Instance = KorvoEngine.Object.FindFirstObjectOfType(typeof(CPlayMenu)) as CPlayMenu;
			return s_Instance;
		}
	}

	public CGameMenuPage[] Pages { get { return m_Pages; } }
	public CGameMenuPage CurrentPage { get { return m_CurrentPage; } set { m_CurrentPage = value; } }
	public bool Ready { get { return m_Ready; } set { m_Ready = value; } }
	public int FadeState { get { return m_FadeState; } set { m_FadeState = value; } }

	public void Init()
	{
		if (m_Renderer != null) m_Renderer.enabled = false;
		Camera main = CModeController.s_MainCamera;
		m_CameraEffect = main != null ? CFlowLookup.Component<ColorOffsetEffect>(main.gameObject, CGameLiterals.CameraEffectClass) : null;
		GameObject recalibrate = CFlowLookup.Find(CMenuLiterals.GameRecalibrateName);
		CGameMenuButton recalibrateButton = CFlowLookup.Component<CGameMenuButton>(recalibrate, CGameLiterals.GameMenuButtonClass);
		if (recalibrateButton != null) recalibrateButton.Init();
		m_Ready = true;
		m_Pages = new CGameMenuPage[PageCount];
		for (int i = 0; i < PageCount; ++i)
		{
			GameObject pageObject = CFlowLookup.Find(((eGameMenuPages)i).ToString());
			if (pageObject == null) continue;
			// A component of another class is a broken prefab: the cast says so.
			CGameMenuPage page = (CGameMenuPage)pageObject.GetComponent(typeof(CGameMenuPage));
			if (page == null)
			{
				CFlowLookup.Missing(pageObject.name + "/CGameMenuPage");
				continue;
			}
			page.InitButtons();
			page.m_PageId = i;
			if (i != 0)
			{
				page.MoveAway();
				page.Transition(7, Vector3.zero);
				page.Transition(1, Vector3.zero);
			}
			m_Pages[i] = page;
		}
		m_CurrentPage = m_Pages[0];
		// The in-game score table's ten rows, filled on the game-over page.
		if (m_ScoreTable != null) m_ScoreTable.Build(TableRows);
		m_TableShown = false;
		CModeController mode = CModeController.Instance;
		if (mode != null && mode.m_Variant == 4) ArrangeForCameraPicture(recalibrate);
	}

	// The AR game has no tilt camera: its slider and the recalibrate button
	// go, and the pause button and the overlay move to the picture's layer.
	void ArrangeForCameraPicture(GameObject recalibrate)
	{
		UISlider slider = CFlowLookup.Component<UISlider>(CFlowLookup.Find(CMenuLiterals.SensitivityKey), CGameLiterals.SliderClass);
		if (slider != null)
		{
			slider.Hide(true);
			slider.enabled = false;
		}
		UIButton recalibrateControl = CFlowLookup.Component<UIButton>(recalibrate, CGameLiterals.ButtonClass);
		if (recalibrateControl != null)
		{
			recalibrateControl.Hide(true);
			recalibrateControl.enabled = false;
		}
		GameObject pause = CFlowLookup.Find(CGameLiterals.PauseButtonName);
		if (pause != null)
		{
			pause.layer = CGameLiterals.PictureLayer;
			pause.transform.position = new Vector3(0F, -1.24F, 0F);
			UIButton pauseControl = CFlowLookup.Component<UIButton>(pause, CGameLiterals.ButtonClass);
			if (pauseControl != null)
			{
				pauseControl.width = 0.4F;
				pauseControl.height = 0.25F;
			}
		}
		GameObject overlay = CFlowLookup.Find(CGameLiterals.PlayOverlayName);
		if (overlay != null)
			foreach (Component c in overlay.GetComponentsInSubtree(typeof(Renderer)))
				c.gameObject.layer = CGameLiterals.PictureLayer;
	}

	public void ShowPage(int page)
	{
		if (!m_Ready || page < 0 || page >= PageCount || m_Pages == null || m_Pages[page] == null) return;
		m_Ready = false;
		if (m_CurrentPage != null)
		{
			if (m_CurrentPage.name == CGameLiterals.JumpingPageName)
			{
				m_CurrentPage.MoveAway();
			}
			else
			{
				m_CurrentPage.Transition(7, Vector3.zero);
				m_CurrentPage.Transition(1, Vector3.zero);
			}
		}
		m_CurrentPage = m_Pages[page];
		m_CurrentPage.MoveHome();
		m_CurrentPage.Transition(6, Vector3.one);
		m_CurrentPage.Transition(0, Vector3.zero);
	}

	void Update()
	{
		UpdateFade();
		UpdateScoreTable();
	}

	// On the game-over page, once the recording has ended (status 2), the
	// table shows the mode-2 scores in the two-column layout; once a game.
	void UpdateScoreTable()
	{
		if (m_ScoreTable == null || m_Pages == null || m_CurrentPage == null) return;
		if (m_CurrentPage != m_Pages[GameOverPage])
		{
			m_TableShown = false;
			m_GameManager = null;
			return;
		}
		if (m_TableShown) return;
		// Looked up once a showing, quietly: a scene without the manager
		// records nothing, so the table stays as it is.
		if (m_GameManager == null)
			m_GameManager = KorvoEngine.Object.FindFirstObjectOfType(typeof(CGameManager)) as CGameManager;
		if (m_GameManager == null)
		{
			m_TableShown = true;
			return;
		}
		if (m_GameManager.Status != 2) return;
		m_ScoreTable.Fill(CGameLiterals.TableKeyMode2, 2);
		m_TableShown = true;
	}

	public void UpdateFade()
	{
		if (m_FadeState != 1 && m_FadeState != 2) return;
		if (m_CameraEffect == null)
		{
			m_FadeState = 0;
			return;
		}
		float step = iPhoneSettings.generation == iPhoneGeneration.iPad2Gen ? StepHigh : StepLow;
		if (m_FadeState == 1)
		{
			m_CameraEffect.amount += step;
			if (m_CameraEffect.amount >= 1F)
			{
				m_CameraEffect.amount = 1F;
				m_FadeState = 0;
			}
		}
		else
		{
			m_CameraEffect.amount -= step;
			if (m_CameraEffect.amount <= 0F)
			{
				m_CameraEffect.amount = 0F;
				m_CameraEffect.colorOffset = StartColour;
				m_FadeState = 0;
				m_CameraEffect.enabled = false;
			}
		}
	}

	public void ClearScores()
	{
		if (m_ScoreTable != null) m_ScoreTable.Clear();
	}

	public int GetPageNumber()
	{
		return m_CurrentPage != null ? m_CurrentPage.m_PageId : 0;
	}
}
