using System.Collections.Generic;

// The tiles of one match (or candidate match) and what the turn machine
// learns about it.
public class CMatchGroup
{
	public const int RowLine = 1;
	public const int ColumnLine = 2;
	public const int CornerTriple = 3;

	public CCubeTile m_Anchor;
	public List<CCubeTile> m_Tiles = new List<CCubeTile>();
	public bool m_Found;
	public int m_Shape;
	public int m_SpecialBits;
	public int m_SpawnCount = 1;
	public bool m_Checked;

	public CMatchGroup(CCubeTile anchor)
	{
		m_Anchor = anchor;
	}
}
