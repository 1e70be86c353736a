using System;
using System.Collections;
using System.IO;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Runs first (by name), before other tests deal their boards.
	public class BoardFixtureTests
	{
		static string CleanBoard
		{
			get { return Path.Combine(Application.dataPath, "board-clean.txt"); }
		}

		static void ExpectBoard(CBoardFixture board, string what)
		{
			for (int f = 0; f < 6; f++)
				for (int r = 0; r < 4; r++)
					for (int c = 0; c < 4; c++)
					{
						CCubeTile t = Board.Tile(f, r, c);
						Check.Equal(board.m_Colours[f, r, c], t.m_Colour, what + ": colour of " + Board.Name(t));
						Check.Equal(board.m_Specials[f, r, c], t.m_Special, what + ": special of " + Board.Name(t));
					}
		}

		// With --board the cube deals the file; a board without a starting
		// match passes the intro's six rounds of re-rolls unchanged.
		public IEnumerator TestDealtBoardPassesTheIntro()
		{
			while (!Board.Ready) yield return null;
			string file = Environment.GetEnvironmentVariable("KORVO_BOARD");
			CBoardFixture board = CBoardFixture.FromFile(String.IsNullOrEmpty(file) ? CleanBoard : file);
			if (String.IsNullOrEmpty(file)) board.ApplyTo(Board.Cube);
			// The cube deals a board file once its tiles have started.
			for (int frame = 0; frame < 3; frame++) yield return null;
			ExpectBoard(board, "dealt");
			Check.Equal("Overlays/All", CGameLiterals.SpecialPrefabs[4], "slot 4 is the all-faces kind");
			Check.True(Board.Tile(1, 0, 0).m_Overlay != null, "a dealt special wears its overlay");
			for (int round = 0; round < 6; round++)
				foreach (CCubeFace face in Board.Cube.m_Faces) face.RerollMatches();
			ExpectBoard(board, "after the intro's re-rolls");
		}

		public void TestParseErrors()
		{
			string good = File.ReadAllText(CleanBoard);
			CBoardFixture parsed = CBoardFixture.Parse(good);
			Check.Equal(0x100, parsed.m_Specials[1, 0, 0], "digit 4 names kind 0x100");
			Check.Equal(0x400, parsed.m_Specials[1, 0, 3], "digit 8 names kind 0x400");
			Check.Equal(0, parsed.m_Colours[0, 0, 0], "r is red");
			string[] bad = {
				"",
				good.Replace("r g c r", "r g c"),
				good.Replace("r g c r", "r g c r b"),
				good.Replace("r g c r", "r g x r"),
				good.Replace("r g c r", "r g c9 r"),
				good + "\nr g c r\n"
			};
			string[] messages = {
				"the board has 0 rows, not 24", "row 1 has 3 cells, not 4", "row 1 has more than 4 cells",
				"row 1: 'x' is no colour letter", "row 1: no special slot 9", "more than 24 rows"
			};
			for (int i = 0; i < bad.Length; i++)
				Check.Throws<FormatException>(delegate { CBoardFixture.Parse(bad[i]); }, messages[i], "bad board " + i);
		}
	}
}
