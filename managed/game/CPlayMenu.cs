using KorvoEngine;

// First form of the play screen's menu: the page on screen, the camera's
// image effect and its fade state, as the HUD drives them.
public class CPlayMenu : MonoBehaviour
{
	static CPlayMenu s_Instance;

	public Behaviour m_CameraEffect;
	public int m_FadeState;
	public int m_CurrentPage;
	// True: a page change may start; the in-game pages set it when a change's animations end.
	public bool m_Ready;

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

	public int GetPageNumber() { return m_CurrentPage; }

	public void ShowPage(int page)
	{
		m_CurrentPage = page;
	}
}
