using KorvoEngine;

// First form of the game-mode controller: the kind of game and mode, the
// pause flag and the statics the board, the HUD and the sound player read.
public class CModeController : MonoBehaviour
{
	static CModeController s_Instance;

	public int m_Variant;
	public int m_GameMode;

	public static bool s_Paused;
	public static Camera s_MainCamera;
	public static float s_DeltaTime;
	public static CSoundPlayer s_SoundPlayer;

	public static CModeController Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoModeController); }
	}

	public void SetPause(bool paused)
	{
		s_Paused = paused;
		Time.timeScale = paused ? 0F : 1F;
	}

	// Sends the score to the leaderboard of the current kind of game.
	public void ReportScore(int score)
	{
		int variant = m_Variant >= 0 && m_Variant < CGameLiterals.Leaderboards.Length ? m_Variant : 0;
		GameCenterBinding.reportScore(score, CGameLiterals.Leaderboards[variant]);
	}
}
