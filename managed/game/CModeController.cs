using KorvoEngine;

// First form of the game-mode controller: the kind of game, the mode, the
// pause flag, the frame time and the main camera that the board, the
// popups and the sound player read. The screen flow comes later.
public class CModeController : MonoBehaviour
{
	static CModeController s_Instance;

	public static bool s_Paused;
	public static float s_DeltaTime;
	public static Camera s_MainCamera;
	public static CSoundPlayer s_SoundPlayer;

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

	public int GameMode { get { return m_GameMode; } set { m_GameMode = value; } }
	public int Variant { get { return m_Variant; } set { m_Variant = value; } }
	public bool Paused { get { return s_Paused; } set { s_Paused = value; } }
	public CSoundPlayer SoundPlayer { get { return s_SoundPlayer; } }

	void Start()
	{
		s_MainCamera = Camera.main;
		if (s_MainCamera == null)
		{
			// A scene whose camera carries no main-camera tag: the camera by its name.
			GameObject viewer = GameObject.Find(CGameLiterals.CameraName);
			if (viewer != null) s_MainCamera = viewer.camera;
		}
		GameObject sound = GameObject.Find(CGameLiterals.SoundPlayerObject);
		s_SoundPlayer = sound != null ? sound.GetComponent(typeof(CSoundPlayer)) as CSoundPlayer : null;
		if (s_SoundPlayer != null) s_SoundPlayer.Setup();
		s_Paused = false;
	}

	void Update()
	{
		s_DeltaTime = Time.deltaTime;
	}

	// The menus ask for a screen; the screen flow that builds it comes
	// with the controller's full form, so far the request is kept and logged.
	public void RequestScreen(int screen)
	{
		m_Screen = screen;
		Debug.ReportInfo("Screen " + screen + " requested");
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

	// Sends the score to the leaderboard of the current kind of game.
	public void ReportScore(int score)
	{
		int variant = m_Variant >= 0 && m_Variant < CGameLiterals.Leaderboards.Length ? m_Variant : 0;
		GameCenterBinding.reportScore(score, CGameLiterals.Leaderboards[variant]);
	}

	public bool IsPaused()
	{
		return s_Paused;
	}
}
