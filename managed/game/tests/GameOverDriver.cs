using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Plays a game on the HUD of its fixture level (managed/game/tests/gameover.json)
	// the way turns would: seeded points, two moves a turn, the round's results
	// continued at once, until the energy runs out. The game over records the
	// score; the input script types the name. Every step is logged for
	// RunGameOver.cmake, which plays the level twice over one data folder.
	public class GameOverDriver : MonoBehaviour
	{
		const float TurnSeconds = 0.25F;

		static string Table()
		{
			string table = CGameLiterals.TableKeyMode2;
			int n = PlayerPrefs.GetInt(table + CGameLiterals.TableCountSuffix);
			List<string> rows = new List<string>();
			for (int i = 0; i < n; i++)
				rows.Add(PlayerPrefs.GetString(table + CGameLiterals.TableNameInfix + i) + ":" +
					PlayerPrefs.GetInt(table + CGameLiterals.TableScoreInfix + i));
			return n + " [" + string.Join(" ", rows.ToArray()) + "]";
		}

		void Scores(List<GameCenterScore> scores)
		{
			if (scores.Count > 0)
				Debug.ReportInfo("Game over: the service's best " + scores[0].value + " of " + scores.Count);
		}

		IEnumerator Start()
		{
			yield return null;
			CHUD hud = CHUD.Instance;
			CGameManager manager = CGameManager.Instance;
			CModeController mode = CModeController.Instance;
			Debug.ReportInfo("Game start: table " + Table() + ", lifetime " + PlayerPrefs.GetInt(CGameLiterals.LifetimeScoreKey));
			mode.m_GameMode = 2;
			mode.m_Variant = 0;
			hud.m_Timed = false;
			hud.m_MoveLimited = true;
			hud.m_LowDetail = 1;
			manager.NewGame();
			CGameManager.s_Playing = true;
			CMersenneTwister random = new CMersenneTwister();
			for (int turn = 0; CGameManager.s_Playing; turn++)
			{
				if (hud.m_Busy)
				{
					// The round's results page: continue.
					mode.SetPause(false);
					hud.m_Busy = false;
				}
				hud.SpendMove();
				hud.SpendMove();
				int points = turn < 8 ? 12000 + (int)(random.NextWord() % 3000) : 100 + (int)(random.NextWord() % 100);
				hud.AddScore(points);
				hud.CloseTurn();
				Debug.ReportInfo("Turn " + turn + ": " + points + " points, score " + hud.m_Score + ", energy " + hud.m_Energy +
					", round " + hud.m_Round + " stage " + hud.m_Stage + ", lifetime " + CAchievementManager.Instance.m_LifetimeScore);
				// The game over pauses the game: game time stands still from then on.
				if (CGameManager.s_Playing) yield return new WaitForSeconds(TurnSeconds);
			}
			for (int frame = 0; manager.m_Status != 2; frame++)
			{
				if (frame % 60 == 0)
					Debug.ReportInfo("Recording: state " + manager.m_State + ", status " + manager.m_Status + ", clock " + Time.realtimeSinceStartup);
				yield return null;
			}
			Debug.ReportInfo("Game over: table " + Table() + ", lifetime " + PlayerPrefs.GetInt(CGameLiterals.LifetimeScoreKey) +
				", no corners " + PlayerPrefs.GetFloat(CAchievementIds.NoCorners));
			GameCenterManager.scoresLoadedEvent += Scores;
			GameCenterBinding.retrieveScores(false, 2, 1, 10, CGameLiterals.Leaderboards[0]);
		}

		void OnDestroy()
		{
			GameCenterManager.scoresLoadedEvent -= Scores;
		}
	}
}
