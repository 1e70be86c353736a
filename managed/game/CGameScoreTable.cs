using KorvoEngine;

// The in-game menu's score table: CMenuScoreTable with its own cell prefabs.
public class CGameScoreTable : MonoBehaviour
{
	public Transform[] m_Columns;
	public tScoreRow[] m_Rows;
	public float[] m_ColumnX3;
	public float[] m_ColumnX2;

	public void Build(int rows)
	{
		CScoreTableCells.Build(transform, CMenuLiterals.GameCellPrefabs, rows, out m_Columns, out m_Rows, out m_ColumnX3,
			out m_ColumnX2);
	}

	public void SetRow(int row, string player, int score) { CScoreTableCells.SetRow(m_Rows, row, player, score); }
	public void Layout(int mode) { CScoreTableCells.Layout(m_Columns, m_Rows, m_ColumnX2, m_ColumnX3, mode); }
	public void Clear() { CScoreTableCells.Clear(m_Rows); }
	public void HideAll() { CScoreTableCells.HideAll(m_Rows); }

	// Shows the stored score list of the table key in the layout (the game-over page: the mode's table, layout 2).
	public void Fill(string tableKey, int layout)
	{
		CScoreTableCells.Fill(m_Rows, tableKey);
		Layout(layout);
	}
}
