using System.Collections.Generic;
using KorvoEngine;

// A developer panel for the game service: two columns of buttons, each
// calling one operation of the Game Center binding. It keeps the lists the
// plug-in delivers later (leaderboard categories, achievement descriptions)
// so that the report buttons have an identifier to use. Not part of the
// game's menus: a scene that holds it gives direct access to the service.
public class CGameCenterTestGUI : MonoBehaviour
{
	public List<GameCenterLeaderboard> m_Leaderboards;
	public List<GameCenterAchievementMetadata> m_AchievementInfos;

	public const float ButtonWidth = 180F;
	public const float ButtonHeight = 40F;
	public const float Margin = 10F;
	public const float FirstRow = 5F;
	public const float RowStep = 45F;
	public const int Rows = 7;
	public const string LevelName = "Sample";
	public const string NoLeaderboards = "Load the leaderboard titles first";

	static readonly string[,] s_Captions = {
		{ "Authenticate", "Load Achievement Info", "Get Achievements", "Report Achievement", "Show Achievements",
		  "Reset Achievements", "Load Level" },
		{ "Player Alias", "Load Leaderboard Titles", "Report Score", "Show Leaderboards", "Get Scores",
		  "Get My Scores", "Get Friends" },
	};

	void Start()
	{
		GameCenterManager.categoriesLoadedEvent += OnLeaderboardsLoaded;
		GameCenterManager.achievementMetadataLoadedEvent += OnAchievementInfosLoaded;
	}

	// The plug-in's events are static: a removed panel leaves them.
	void OnDestroy()
	{
		GameCenterManager.categoriesLoadedEvent -= OnLeaderboardsLoaded;
		GameCenterManager.achievementMetadataLoadedEvent -= OnAchievementInfosLoaded;
	}

	public void OnLeaderboardsLoaded(List<GameCenterLeaderboard> list)
	{
		m_Leaderboards = list;
	}

	public void OnAchievementInfosLoaded(List<GameCenterAchievementMetadata> list)
	{
		m_AchievementInfos = list;
	}

	// Column 1 or 2, row 1 ... 7.
	public static Rect ButtonRect(int column, int row)
	{
		float x = column == 1 ? Margin : ButtonWidth + 2F * Margin;
		return new Rect(x, FirstRow + RowStep * (row - 1), ButtonWidth, ButtonHeight);
	}

	public static string Caption(int column, int row)
	{
		return s_Captions[column - 1, row - 1];
	}

	void OnGUI()
	{
		for (int column = 1; column <= 2; ++column)
			for (int row = 1; row <= Rows; ++row)
				if (GUI.ButtonControl(ButtonRect(column, row), Caption(column, row)))
					Press(column, row);
	}

	bool HasLeaderboards()
	{
		return m_Leaderboards != null && m_Leaderboards.Count > 0;
	}

	// The action of the button at (column, row), as a press runs it.
	public void Press(int column, int row)
	{
		if (column == 1)
		{
			switch (row)
			{
			case 1: GameCenterBinding.authenticateLocalPlayer(); break;
			case 2: GameCenterBinding.retrieveAchievementMetadata(); break;
			case 3: GameCenterBinding.getAchievements(); break;
			case 4:
				if (m_AchievementInfos != null && m_AchievementInfos.Count > 0)
				{
					int percent = Random.Range(2, 60);
					Debug.ReportInfo("Reporting achievement progress " + percent);
					GameCenterBinding.reportAchievement(m_AchievementInfos[0].identifier, percent);
				}
				break;
			case 5: GameCenterBinding.showAchievements(); break;
			case 6: GameCenterBinding.resetAchievements(); break;
			case 7: Application.LoadLevel(LevelName); break;
			}
			return;
		}
		switch (row)
		{
		case 1: Debug.ReportInfo("Player alias: " + GameCenterBinding.playerAlias()); break;
		case 2: GameCenterBinding.loadLeaderboardTitles(); break;
		case 3:
			if (HasLeaderboards())
			{
				Debug.ReportInfo("Reporting a score to " + m_Leaderboards[0].categoryId);
				long score = Random.Range(1, 99999);
				GameCenterBinding.reportScore(score, m_Leaderboards[0].categoryId);
			}
			break;
		case 4: GameCenterBinding.showLeaderboardWithTimeScope(2); break;
		case 5:
			if (HasLeaderboards()) GameCenterBinding.retrieveScores(false, 2, 1, 25, m_Leaderboards[0].categoryId);
			else Debug.ReportInfo(NoLeaderboards);
			break;
		case 6:
			if (HasLeaderboards())
				GameCenterBinding.retrieveScoresForPlayerId(GameCenterBinding.playerIdentifier(), m_Leaderboards[0].categoryId);
			else Debug.ReportInfo(NoLeaderboards);
			break;
		case 7: GameCenterBinding.retrieveFriends(); break;
		}
	}
}
