using KorvoEngine;

// The main menu's seven pages, by the names of their objects in the menu prefab.
public enum eMenuPages
{
	MenuTitle = 0,
	MenuKind = 1,
	MenuLinks = 2,
	MenuScores = 3,
	MenuHelp = 4,
	MenuStart = 5,
	MenuOptions = 6,
}

// The menu screen: finds the pages of the menu prefab, builds the score
// table, leaves the title page on screen and changes pages one at a time
// (a change asked for while the last one still animates is dropped).
public class CMainMenu : MonoBehaviour
{
	public const int PageCount = 7;

	public Renderer m_MenuRenderer;
	public CMenuScoreTable m_ScoreTable;
	public CMenuPage[] m_Pages;
	public CMenuPage m_CurrentPage;
	public bool m_Ready;

	static CMainMenu s_Instance;

	// The cached menu, else the first in the scene; null without a trace.
	public static CMainMenu Instance
	{
		get
		{
			if (s_Instance == null) s_Instance = Object.FindFirstObjectOfType(typeof(CMainMenu)) as CMainMenu;
			return s_Instance;
		}
	}

	public CMenuPage[] Pages { get { return m_Pages; } }
	public CMenuPage CurrentPage { get { return m_CurrentPage; } set { m_CurrentPage = value; } }
	public bool Ready { get { return m_Ready; } set { m_Ready = value; } }

	public void Init()
	{
		m_MenuRenderer = GameObject.Find(CMenuLiterals.MenuRendererName).renderer;
		m_MenuRenderer.enabled = true;
		m_ScoreTable = (CMenuScoreTable)GameObject.Find(CMenuLiterals.ScoreTableName).GetComponent("CMenuScoreTable");
		m_ScoreTable.Build(10);
		CMenuButton recalibrate = GameObject.Find(CMenuLiterals.RecalibrateName).GetComponent("CMenuButton") as CMenuButton;
		if (recalibrate != null) recalibrate.Init();
		m_Ready = true;
		m_Pages = new CMenuPage[PageCount];
		for (int i = 0; i < PageCount; ++i)
		{
			GameObject pageObject = GameObject.Find(((eMenuPages)i).ToString());
			CMenuPage page = (CMenuPage)pageObject.GetComponent(typeof(CMenuPage));
			page.InitButtons();
			page.m_PageId = i;
			if (i != 0)
			{
				page.MoveAway();
				page.Transition(3, Vector3.zero);
				page.Transition(7, Vector3.zero);
				page.Transition(5, new Vector3(90F, 0F, 0F));
				page.Transition(1, Vector3.zero);
			}
			m_Pages[i] = page;
		}
		m_CurrentPage = m_Pages[0];
	}

	public void ShowPage(int page)
	{
		if (!m_Ready) return;
		m_Ready = false;
		m_CurrentPage.Transition(3, Vector3.zero);
		m_CurrentPage.Transition(7, Vector3.zero);
		m_CurrentPage.Transition(5, new Vector3(0F, 90F, 0F));
		m_CurrentPage.Transition(1, new Vector3(0F, 0F, 10F));
		m_CurrentPage = m_Pages[page];
		m_CurrentPage.MoveHome();
		m_CurrentPage.Transition(2, Vector3.zero);
		m_CurrentPage.Transition(6, Vector3.one);
		m_CurrentPage.Transition(4, Vector3.zero);
		m_CurrentPage.Transition(0, Vector3.zero);
		if (page == 3) m_ScoreTable.Fill(CGameLiterals.TableKeyMode2, 2);
	}

	public void ClearScores()
	{
		m_ScoreTable.Clear();
	}

	public int GetPageNumber()
	{
		return m_CurrentPage.m_PageId;
	}
}
