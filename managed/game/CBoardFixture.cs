using System;
using System.Collections.Generic;
using System.IO;

// A board written as text, for tests and the player's --board option: six
// 4 x 4 grids, one line per row (row r lists columns 0 ... 3), faces 0 ... 5
// in order. A cell is a colour letter (r b g y c m) optionally followed by
// a digit, the slot of a special kind (0 ... 8, as the colour manager
// orders them). Blank lines and lines starting with '#' are skipped, and
// cells may be separated by spaces.
public class CBoardFixture
{
	const string Letters = "rbgycm";

	public readonly int[,,] m_Colours;
	public readonly int[,,] m_Specials;

	CBoardFixture(int n)
	{
		m_Colours = new int[6, n, n];
		m_Specials = new int[6, n, n];
	}

	public static CBoardFixture FromFile(string path)
	{
		return Parse(File.ReadAllText(path));
	}

	public static CBoardFixture Parse(string text)
	{
		int n = CCubeFace.s_GridSize;
		CBoardFixture board = new CBoardFixture(n);
		int rows = 0;
		foreach (string raw in text.Split('\n'))
		{
			string line = raw.Trim();
			if (line.Length == 0 || line[0] == '#') continue;
			if (rows >= 6 * n) throw new FormatException("more than " + 6 * n + " rows");
			int face = rows / n, row = rows % n, column = 0;
			for (int i = 0; i < line.Length; i++)
			{
				char ch = line[i];
				if (ch == ' ' || ch == '\t') continue;
				int colour = Letters.IndexOf(Char.ToLowerInvariant(ch));
				if (colour < 0) throw new FormatException("row " + (rows + 1) + ": '" + ch + "' is no colour letter");
				if (column >= n) throw new FormatException("row " + (rows + 1) + " has more than " + n + " cells");
				int special = 0;
				if (i + 1 < line.Length && Char.IsDigit(line[i + 1]))
				{
					int slot = line[++i] - '0';
					if (slot >= CColorManager.SlotCount) throw new FormatException("row " + (rows + 1) + ": no special slot " + slot);
					special = CColorManager.SlotKinds[slot];
				}
				board.m_Colours[face, row, column] = colour;
				board.m_Specials[face, row, column] = special;
				column++;
			}
			if (column != n) throw new FormatException("row " + (rows + 1) + " has " + column + " cells, not " + n);
			rows++;
		}
		if (rows != 6 * n) throw new FormatException("the board has " + rows + " rows, not " + 6 * n);
		return board;
	}

	public void ApplyTo(CCubeManager cube)
	{
		int n = CCubeFace.s_GridSize;
		for (int f = 0; f < 6; f++)
			for (int r = 0; r < n; r++)
				for (int c = 0; c < n; c++)
				{
					CCubeTile tile = cube.m_Faces[f].m_Tiles[r][c];
					tile.SetSpecial(m_Specials[f, r, c]);
					tile.SetColour(m_Colours[f, r, c]);
				}
	}
}
