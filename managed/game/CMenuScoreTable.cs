using System;
using System.Globalization;
using KorvoEngine;
using KorvoToolkit;

// One row of a score table: the text and the button component of its
// rank, name and score cells.
public struct tScoreRow
{
	public UISpriteText m_RankText;
	public CMenuButton m_RankCell;
	public UISpriteText m_NameText;
	public CMenuButton m_NameCell;
	public UISpriteText m_ScoreText;
	public CMenuButton m_ScoreCell;
}

// The main menu's score page: a table of rank, name and score in sprite
// text, built once by the menu and filled through SetRow and Layout.
public class CMenuScoreTable : MonoBehaviour
{
	public Transform[] m_Columns;
	public tScoreRow[] m_Rows;
	public float[] m_ColumnX3;
	public float[] m_ColumnX2;

	public void Build(int rows)
	{
		CScoreTableCells.Build(transform, CMenuLiterals.MenuCellPrefabs, rows, out m_Columns, out m_Rows, out m_ColumnX3,
			out m_ColumnX2);
	}

	public void SetRow(int row, string player, int score) { CScoreTableCells.SetRow(m_Rows, row, player, score); }
	public void Layout(int mode) { CScoreTableCells.Layout(m_Columns, m_Rows, m_ColumnX2, m_ColumnX3, mode); }
	public void Clear() { CScoreTableCells.Clear(m_Rows); }
	public void HideAll() { CScoreTableCells.HideAll(m_Rows); }

	// Shows the stored score list of the table key in the layout.
	public void Fill(string tableKey, int layout)
	{
		CScoreTableCells.Fill(m_Rows, tableKey);
		Layout(layout);
	}
}

// The table work both score tables share.
public static class CScoreTableCells
{
	public const float TopRow = 4F;
	public const float RowStep = 0.55F;

	public static void Build(Transform owner, string[] prefabs, int rows, out Transform[] columns, out tScoreRow[] cells,
		out float[] columnX3, out float[] columnX2)
	{
		columns = new Transform[3];
		columnX3 = new float[] { -2.25F, -1.75F, 2.75F };
		columnX2 = new float[] { -2.0F, -1.5F, 2.5F };
		cells = new tScoreRow[rows];
		GameObject[] prototypes = new GameObject[3];
		for (int c = 0; c < 3; ++c) prototypes[c] = (GameObject)Resources.Load(prefabs[c], typeof(GameObject));
		for (int c = 0; c < 3; ++c)
		{
			GameObject anchor = new GameObject(CMenuLiterals.ColumnNames[c]);
			anchor.transform.position = Vector3.zero;
			anchor.transform.parent = owner;
			columns[c] = anchor.transform;
		}
		for (int i = 0; i < rows; ++i)
		{
			Vector3 p = new Vector3(0F, TopRow, -1F) + new Vector3(0F, -RowStep, 0F) * i;
			GameObject rank = Cell(prototypes[0], p, columns[0]);
			GameObject player = Cell(prototypes[1], p, columns[1]);
			GameObject score = Cell(prototypes[2], p, columns[2]);
			tScoreRow row;
			row.m_RankText = (UISpriteText)rank.GetComponent("UISpriteText");
			row.m_RankCell = (CMenuButton)rank.GetComponent("CMenuButton");
			row.m_NameText = (UISpriteText)player.GetComponent("UISpriteText");
			row.m_NameCell = (CMenuButton)player.GetComponent("CMenuButton");
			row.m_ScoreText = (UISpriteText)score.GetComponent("UISpriteText");
			row.m_ScoreCell = (CMenuButton)score.GetComponent("CMenuButton");
			row.m_NameText.SetText(CMenuLiterals.NamePlaceholder);
			row.m_RankText.SetText("");
			row.m_ScoreText.SetText("");
			cells[i] = row;
		}
	}

	static GameObject Cell(GameObject prototype, Vector3 at, Transform column)
	{
		GameObject copy = (GameObject)KorvoEngine.Object.ReplicateAt(prototype, at, Quaternion.identity);
		copy.transform.parent = column;
		return copy;
	}

	// An index outside the table raises IndexOutOfRangeException before any text changes.
	public static void SetRow(tScoreRow[] rows, int row, string player, int score)
	{
		if (rows == null || row < 0 || row >= rows.Length) throw new IndexOutOfRangeException("score row " + row);
		rows[row].m_RankText.SetText((row + 1).ToString(CultureInfo.InvariantCulture));
		rows[row].m_NameText.SetText(player == null ? "" : player.ToUpper(CultureInfo.CurrentCulture));
		rows[row].m_ScoreText.SetText(score.ToString(CultureInfo.InvariantCulture));
	}

	public static void Layout(Transform[] columns, tScoreRow[] rows, float[] columnX2, float[] columnX3, int mode)
	{
		float[] x = mode == 2 ? columnX2 : mode == 3 ? columnX3 : null;
		if (x != null)
			for (int c = 0; c < 3; ++c) columns[c].position = new Vector3(x[c], 0F, 0F);
		foreach (tScoreRow row in rows)
		{
			row.m_RankText.Hide(false);
			row.m_NameText.Hide(false);
			row.m_ScoreText.Hide(false);
		}
	}

	// The stored list's rows (as many as the table has, or the list) in
	// order, the other rows empty. The list is the game manager's: the
	// count under key + "Count", each row's name and score under key +
	// "Name" or "Score" + row.
	public static void Fill(tScoreRow[] rows, string tableKey)
	{
		Clear(rows);
		int stored = PlayerPrefs.GetInt(tableKey + CGameLiterals.TableCountSuffix);
		int count = Math.Min(Math.Max(stored, 0), rows.Length);
		for (int i = 0; i < count; ++i)
			SetRow(rows, i, PlayerPrefs.GetString(tableKey + CGameLiterals.TableNameInfix + i),
				PlayerPrefs.GetInt(tableKey + CGameLiterals.TableScoreInfix + i));
	}

	public static void Clear(tScoreRow[] rows)
	{
		foreach (tScoreRow row in rows)
		{
			row.m_RankText.SetText("");
			row.m_NameText.SetText("");
			row.m_ScoreText.SetText("");
		}
	}

	public static void HideAll(tScoreRow[] rows)
	{
		foreach (tScoreRow row in rows)
		{
			row.m_RankText.Hide(true);
			row.m_NameText.Hide(true);
			row.m_ScoreText.Hide(true);
		}
	}
}
