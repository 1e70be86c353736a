using System;
using System.Collections;
using System.Runtime.InteropServices;
using KorvoEngine;

// The keeper of the local score tables: one finished game's score goes into
// the ten-row table of its game mode in the preferences, with a name typed
// on the on-screen keyboard when the score earns a row. Also the game-wide
// playing flag that the per-frame scripts test.
public class CGameManager : MonoBehaviour
{
	// The score being recorded.
	[StructLayout(LayoutKind.Sequential)]
	public struct tSaveData
	{
		public string m_TableKey;
		public string m_Name;
		public int m_Score;
		public int m_Rank;
	}

	// One row of a table.
	[StructLayout(LayoutKind.Sequential)]
	public struct tScoreData
	{
		public string m_Name;
		public int m_Score;
	}

	public const int Idle = 0;
	public const int EnterName = 1;
	public const int FindRank = 2;
	public const int WriteTable = 3;
	public const int TableRows = 10;

	static CGameManager s_Instance;
	public static bool s_Playing;

	public tSaveData m_Save;
	public iPhoneKeyboard m_Keyboard;
	public int m_State;
	public int m_Status;
	// A game's score is requested once: set when a request is made, cleared
	// when the next game starts.
	public bool m_Recorded;

	public static CGameManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoGameManager); }
	}

	public int Status
	{
		get { return m_Status; }
		set { m_Status = value; }
	}

	// A new game may record its score again.
	public void NewGame()
	{
		m_Recorded = false;
	}

	// Asks for the finished game's score to be recorded; a game asks once.
	public bool RecordScore(int score)
	{
		if (m_Recorded) return false;
		m_Recorded = true;
		m_Save.m_Score = score;
		m_State = FindRank;
		return true;
	}

	static string CountKey(string table) { return table + CGameLiterals.TableCountSuffix; }
	static string ScoreKey(string table, int row) { return table + CGameLiterals.TableScoreInfix + row; }
	static string NameKey(string table, int row) { return table + CGameLiterals.TableNameInfix + row; }

	void Update()
	{
		Step();
	}

	// One step of the recording, by state.
	public void Step()
	{
		try
		{
			switch (m_State)
			{
				case FindRank: StepFindRank(); break;
				case EnterName: StepEnterName(); break;
				case WriteTable: StepWriteTable(); break;
			}
		}
		catch (PreferencesException e)
		{
			// A refused write ends the request: retrying would fail the same
			// way every frame and the request would never end.
			Debug.ReportError(CGameLiterals.TableRefused + e.Message);
			m_State = Idle;
			m_Status = 2;
		}
	}

	// The search runs once per request: the state stays FindRank while the
	// name-entry delay runs, so the step remembers that it has searched.
	bool m_Searched;

	void StepFindRank()
	{
		if (m_Searched) return;
		CModeController mode = CModeController.Instance;
		int gameMode = mode != null ? mode.m_GameMode : -1;
		if (gameMode == 2) m_Save.m_TableKey = CGameLiterals.TableKeyMode2;
		else if (gameMode == 3) m_Save.m_TableKey = CGameLiterals.TableKeyMode3;
		string table = m_Save.m_TableKey ?? "";
		int n = PlayerPrefs.GetInt(CountKey(table));
		m_Save.m_Rank = -1;
		for (int i = 0; i < n; i++)
		{
			if (m_Save.m_Score >= PlayerPrefs.GetInt(ScoreKey(table, i)))
			{
				m_Save.m_Rank = i;
				break;
			}
		}
		if (m_Save.m_Rank < 0 && n < TableRows)
			m_Save.m_Rank = n;
		if (m_Save.m_Rank < 0)
		{
			m_State = Idle;
			m_Status = 2;
			return;
		}
		m_Searched = true;
		RunCoroutine(DelayNameEntry());
	}

	public IEnumerator DelayNameEntry()
	{
		m_Status = 1;
		// A second of the clock rather than of the game: a game that has
		// just ended is paused (time scale 0), and a wait in game time
		// would never end.
		float end = Time.realtimeSinceStartup + 1F;
		while (Time.realtimeSinceStartup < end) yield return null;
		m_Searched = false;
		m_State = EnterName;
	}

	void StepEnterName()
	{
		if (Application.isEditor)
		{
			m_Save.m_Name = CGameLiterals.EditorName;
			m_State = WriteTable;
			m_Status = 2;
			return;
		}
		if (m_Keyboard == null)
		{
			m_Keyboard = iPhoneKeyboard.ShowKeyboard("", iPhoneKeyboardType.ASCIICapable, false, false, false, false,
				CGameLiterals.NamePlaceholder);
			return;
		}
		string text = m_Keyboard.text ?? "";
		if (text.Length > CGameLiterals.NameLength)
		{
			text = text.Substring(0, CGameLiterals.NameLength);
			m_Keyboard.text = text;
		}
		if (m_Keyboard.done)
		{
			m_Save.m_Name = text;
			m_Keyboard = null;
			m_State = WriteTable;
		}
	}

	void StepWriteTable()
	{
		string table = m_Save.m_TableKey ?? "";
		int n = PlayerPrefs.GetInt(CountKey(table));
		for (int i = n; i > m_Save.m_Rank; i--)
		{
			PlayerPrefs.SetStringOrRaise(NameKey(table, i), PlayerPrefs.GetString(NameKey(table, i - 1)));
			PlayerPrefs.SetIntOrRaise(ScoreKey(table, i), PlayerPrefs.GetInt(ScoreKey(table, i - 1)));
		}
		PlayerPrefs.SetStringOrRaise(NameKey(table, m_Save.m_Rank), m_Save.m_Name ?? "");
		PlayerPrefs.SetIntOrRaise(ScoreKey(table, m_Save.m_Rank), m_Save.m_Score);
		n++;
		if (n > TableRows)
		{
			// The rows pushed past the last one (in practice row 10) go.
			for (int i = TableRows; i < n; i++)
			{
				PlayerPrefs.DeleteKey(NameKey(table, i));
				PlayerPrefs.DeleteKey(ScoreKey(table, i));
			}
			n = TableRows;
		}
		PlayerPrefs.SetIntOrRaise(CountKey(table), n);
		m_State = Idle;
		m_Status = 2;
	}
}
