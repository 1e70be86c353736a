using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The score table over preferences each test seeds, recorded by a game
	// manager of the test's own that steps once per frame.
	public class ScoreTableTests : IDisposable
	{
		const string Table = CGameLiterals.TableKeyMode2;
		GameObject holder;
		CGameManager manager;

		public ScoreTableTests()
		{
			CModeController.Instance.m_GameMode = 2;
			holder = new GameObject("Score Table Probe");
			manager = holder.AddComponent(typeof(CGameManager)) as CGameManager;
		}

		public void Dispose()
		{
			if (manager.m_Keyboard != null) manager.m_Keyboard.active = false;
			Object.Destroy(holder);
			CModeController.Instance.m_GameMode = 0;
		}

		static string CountKey(string table) { return table + CGameLiterals.TableCountSuffix; }
		static string ScoreKey(string table, int row) { return table + CGameLiterals.TableScoreInfix + row; }
		static string NameKey(string table, int row) { return table + CGameLiterals.TableNameInfix + row; }

		// The table as it stands before a test: rows best first.
		static void Seed(string table, params int[] scores)
		{
			for (int i = 0; i < 12; i++)
			{
				PlayerPrefs.DeleteKey(ScoreKey(table, i));
				PlayerPrefs.DeleteKey(NameKey(table, i));
			}
			PlayerPrefs.SetIntOrRaise(CountKey(table), scores.Length);
			for (int i = 0; i < scores.Length; i++)
			{
				PlayerPrefs.SetIntOrRaise(ScoreKey(table, i), scores[i]);
				PlayerPrefs.SetStringOrRaise(NameKey(table, i), "P" + i);
			}
		}

		static string Rows(string table)
		{
			int n = PlayerPrefs.GetInt(CountKey(table));
			List<string> rows = new List<string>();
			for (int i = 0; i < n; i++)
				rows.Add(PlayerPrefs.GetString(NameKey(table, i)) + ":" + PlayerPrefs.GetInt(ScoreKey(table, i)));
			return string.Join(" ", rows.ToArray());
		}

		// Records the score: the search, the second's delay, then the name
		// typed (text given, then the keyboard closes) and the write.
		IEnumerator Record(int score, string typed)
		{
			Check.True(manager.RecordScore(score), "the request is taken");
			for (int i = 0; i < 5 && manager.m_Status == 0; i++) yield return null;
			if (manager.m_Status == 2) yield break;
			Check.Equal(1, manager.m_Status, "a name entry is pending");
			for (int i = 0; i < 200 && manager.m_Keyboard == null; i++) yield return null;
			Check.True(manager.m_Keyboard != null, "the keyboard opened");
			manager.m_Keyboard.text = typed;
			yield return null;
			manager.m_Keyboard.active = false;
			for (int i = 0; i < 10 && manager.m_State != 0; i++) yield return null;
			Check.Equal(0, manager.m_State, "idle again");
			Check.Equal(2, manager.m_Status, "the request is finished");
		}

		public IEnumerator TestAnEmptyTableTakesAnyScoreAsItsFirstRow()
		{
			Seed(Table);
			for (IEnumerator r = Record(70, "Ann"); r.MoveNext();) yield return r.Current;
			Check.Equal("Ann:70", Rows(Table), "row 0");
			Check.Equal(0, manager.m_Save.m_Rank, "rank 0");
		}

		public IEnumerator TestAScoreEqualToARowGoesAboveIt()
		{
			Seed(Table, 900, 800, 700, 600);
			for (IEnumerator r = Record(700, "Bo"); r.MoveNext();) yield return r.Current;
			Check.Equal("P0:900 P1:800 Bo:700 P2:700 P3:600", Rows(Table), "into row 2, the old row 2 moves to row 3");
		}

		public IEnumerator TestAFullTableAndALowerScoreEndAtOnceWithoutAPrompt()
		{
			Seed(Table, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10);
			string before = Rows(Table);
			Check.True(manager.RecordScore(9), "taken");
			for (int i = 0; i < 5 && manager.m_Status == 0; i++) yield return null;
			Check.Equal(2, manager.m_Status, "finished at once");
			Check.Equal(0, manager.m_State, "idle");
			Check.True(manager.m_Keyboard == null, "no prompt");
			Check.Equal(before, Rows(Table), "nothing written");
		}

		public IEnumerator TestAFullTableBeatenAtRowFourDropsTheLastRowsKeys()
		{
			Seed(Table, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10);
			for (IEnumerator r = Record(65, "Cy"); r.MoveNext();) yield return r.Current;
			Check.Equal("P0:100 P1:90 P2:80 P3:70 Cy:65 P4:60 P5:50 P6:40 P7:30 P8:20", Rows(Table), "rows 4 to 9 moved down");
			Check.Equal(10, PlayerPrefs.GetInt(CountKey(Table)), "still 10 rows");
			Check.True(!PlayerPrefs.HasKey(ScoreKey(Table, 10)), "the pushed-out row's score is gone");
			Check.True(!PlayerPrefs.HasKey(NameKey(Table, 10)), "and its name");
		}

		public IEnumerator TestATwelveCharacterNameIsCutToEightWhileTyping()
		{
			Seed(Table, 500);
			Check.True(manager.RecordScore(600), "taken");
			for (int i = 0; i < 200 && manager.m_Keyboard == null; i++) yield return null;
			iPhoneKeyboard keyboard = manager.m_Keyboard;
			keyboard.text = "ABCDEFGHIJKL";
			yield return null;
			Check.Equal("ABCDEFGH", keyboard.text, "the keyboard holds 8 characters");
			keyboard.active = false;
			for (int i = 0; i < 10 && manager.m_State != 0; i++) yield return null;
			Check.Equal("ABCDEFGH", manager.m_Save.m_Name, "the name");
			Check.Equal("ABCDEFGH:600 P0:500", Rows(Table), "stored with 8 characters");
		}

		public IEnumerator TestARefusedKeyEndsTheRequestWithOneError()
		{
			// Another game mode keeps the key set before: one holding NUL,
			// which the store refuses.
			CModeController.Instance.m_GameMode = 5;
			string refused = "Bad\0Table";
			manager.m_Save.m_TableKey = refused;
			for (IEnumerator r = Record(10, "Dee"); r.MoveNext();) yield return r.Current;
			Check.Equal(refused, manager.m_Save.m_TableKey, "the key set before was kept");
			for (int i = 0; i < 5; i++) yield return null;
			Check.Equal(0, manager.m_State, "the step does not retry");
			Check.Equal(2, manager.m_Status, "the request ended");
		}

		public IEnumerator TestAnotherGameModeKeepsTheKeySetBefore()
		{
			string mode3 = CGameLiterals.TableKeyMode3;
			Seed(mode3, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10);
			CModeController.Instance.m_GameMode = 3;
			manager.RecordScore(1);
			for (int i = 0; i < 10 && manager.m_Status != 2; i++) yield return null;
			Check.Equal(mode3, manager.m_Save.m_TableKey, "mode 3's table");
			manager.NewGame();
			manager.m_Status = 0;
			CModeController.Instance.m_GameMode = 4;
			manager.RecordScore(2);
			for (int i = 0; i < 10 && manager.m_Status != 2; i++) yield return null;
			Check.Equal(2, manager.m_Status, "searched the full table");
			Check.Equal(mode3, manager.m_Save.m_TableKey, "kept while another mode plays");
		}

		public void TestAGameIsRecordedOnce()
		{
			Check.True(manager.RecordScore(5), "the game over's request");
			Check.True(!manager.RecordScore(5), "a quit from the game-over page adds none");
			manager.m_State = 0;
			manager.NewGame();
			Check.True(manager.RecordScore(7), "the next game records again");
			manager.m_State = 0;
		}
	}
}
