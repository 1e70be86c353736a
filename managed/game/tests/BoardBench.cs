using System;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The cube's work that Benchmarks/turn_bench.cpp times, called from the
	// benchmark between frames of the player: state 10's re-examination with
	// every tile in the recolour group, beside the bare walks it is made of
	// (one match test per tile on a board where nothing matches). Not a test
	// class: the runner never calls it.
	public static class BoardBench
	{
		public static bool Ready()
		{
			return Board.Ready && CColorManager.Instance != null && CHUD.Instance != null;
		}

		// The clean board (or one of a single colour, where every test finds
		// its two rings and the corners their triples), every tile in the
		// recolour group, the machine waiting in state 10 with its wait over.
		public static void Prepare(bool oneColour)
		{
			CCubeManager cube = Board.Cube;
			int[,,] colours = Board.CleanColours();
			if (oneColour)
				for (int f = 0; f < 6; f++)
					for (int r = 0; r < Board.N; r++)
						for (int c = 0; c < Board.N; c++)
							colours[f, r, c] = 2;
			Board.Deal(colours, null);
			CMatchGroup all = new CMatchGroup(Board.Tile(0, 0, 0));
			all.m_Tiles.AddRange(Board.All);
			cube.m_RecolourGroup = all;
			cube.m_Groups.Clear();
			cube.m_InputMode = 1;
			cube.m_State = 10;
			cube.m_RecheckTimer = cube.RecheckWait;
			CHUD.Instance.m_CascadeLevel = 1;
		}

		// One step of state 10; the groups found.
		public static int Reexamine()
		{
			CCubeManager cube = Board.Cube;
			cube.StepTurn(0F);
			return cube.m_State == 7 ? cube.m_Groups.Count : 0;
		}

		// The reference: the match test of every tile, alone.
		public static int BareWalks()
		{
			CCubeManager cube = Board.Cube;
			int found = 0;
			List<CMatchGroup> lines = new List<CMatchGroup>();
			foreach (CCubeTile t in Board.All)
				if (cube.TestMatch(new CMatchGroup(t), lines)) found++;
			return found;
		}
	}
}
