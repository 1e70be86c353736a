using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class SweepTests : IDisposable
	{
		const int Planted = 7;

		public void Dispose()
		{
			if (Board.Ready) Board.Deal(Board.CleanColours(), null);
		}

		static CMatchGroup Group(int shape, params CCubeTile[] tiles)
		{
			CMatchGroup g = new CMatchGroup(tiles[0]);
			g.m_Tiles.AddRange(tiles);
			g.m_Shape = shape;
			g.m_Found = true;
			return g;
		}

		static List<CCubeTile> Swept()
		{
			CMatchGroup effect = Board.Cube.m_EffectGroup;
			return effect == null ? new List<CCubeTile>() : effect.m_Tiles;
		}

		public IEnumerator TestRings()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			CCubeTile a = Board.Tile(3, 1, 2);
			Board.Deal(Board.CleanColours(), null);
			cube.SweepRing(Group(CMatchGroup.RowLine, a));
			Check.Equal(16, Swept().Count, "a row line's ring: 16 tiles");
			Check.Same(a, Swept()[15], "ending with the anchor");
			Board.SameSet(Board.RingOracle(a, a.m_Neighbours[0]), Swept(), "the row line's ring");
			foreach (CCubeTile t in Swept()) Check.Equal(cube.m_EffectBonusA, t.m_Bonus, "bonus of a ring tile");

			Board.Deal(Board.CleanColours(), null);
			cube.SweepRing(Group(CMatchGroup.ColumnLine, a));
			Board.SameSet(Board.RingOracle(a, a.m_Neighbours[3]), Swept(), "the column line's ring");

			Board.Deal(Board.CleanColours(), null);
			CCubeTile carrier = Board.Tile(5, 2, 1);
			carrier.SetSpecial(0x20);
			cube.SweepTwoRings(Group(CMatchGroup.RowLine, Board.Tile(5, 2, 0), carrier, Board.Tile(5, 2, 2)));
			Check.Equal(34, Swept().Count, "two walks of 17");
			List<CCubeTile> both = Board.RingOracle(carrier, carrier.m_Neighbours[0]);
			both.AddRange(Board.RingOracle(carrier, carrier.m_Neighbours[1]));
			Board.SameSet(both, Swept(), "both rings through the carrier");
		}

		public IEnumerator TestCorners()
		{
			while (!Board.Ready) yield return null;
			Board.Deal(Board.CleanColours(), null);
			Board.Cube.SweepCorners();
			List<CCubeTile> corners = new List<CCubeTile>();
			foreach (CCubeTile t in Board.All)
				if ((t.m_Row == 0 || t.m_Row == 3) && (t.m_Column == 0 || t.m_Column == 3)) corners.Add(t);
			Check.Equal(24, Board.Set(Swept()).Count, "24 corner tiles");
			Board.SameSet(corners, Swept(), "the corners");
		}

		public IEnumerator TestBands()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			Board.Deal(Board.CleanColours(), null);
			CMatchGroup column = Group(CMatchGroup.ColumnLine, Board.Tile(0, 0, 1), Board.Tile(0, 1, 1), Board.Tile(0, 2, 1));
			cube.SweepBand(column);
			List<CCubeTile> band = new List<CCubeTile>();
			for (int r = 0; r < 3; r++)
				for (int c = 0; c < 3; c++) band.Add(Board.Tile(0, r, c));
			Check.Equal(9, column.m_Tiles.Count, "a column band three wide");
			Board.SameSet(band, column.m_Tiles, "the column band");
			Check.Equal(cube.m_EffectBonusA, Board.Tile(0, 1, 2).m_Bonus, "bonus of a band tile");

			// A row from face 1 into face 4, and a column from face 4 into
			// face 1, widen across both faces.
			Board.Deal(Board.CleanColours(), null);
			CCubeTile a = Board.Tile(1, 1, 3);
			Check.Equal(4, Board.FaceOf(a.m_Neighbours[2]), "the row runs into face 4");
			ExpectBand(Group(CMatchGroup.RowLine, a, Board.Tile(1, 1, 2), a.m_Neighbours[2]), "row from face 1");
			Board.Deal(Board.CleanColours(), null);
			CCubeTile b = Board.Tile(4, 3, 1);
			Check.Equal(1, Board.FaceOf(b.m_Neighbours[1]), "the column runs into face 1");
			ExpectBand(Group(CMatchGroup.ColumnLine, b, Board.Tile(4, 2, 1), b.m_Neighbours[1]), "column from face 4");
		}

		// The line's tiles lie in one plane around the cube (the ring the line
		// runs in, through its first two tiles); every tile the band adds
		// lies one tile off that plane, beside a line tile of its own face.
		static void ExpectBand(CMatchGroup group, string what)
		{
			List<CCubeTile> line = new List<CCubeTile>(group.m_Tiles);
			Vector3 normal = Board.Cube.transform.InverseTransformDirection(line[0].transform.forwardAxis);
			Vector3 axis = Vector3.UnitVector(Vector3.CrossProduct(Board.Centre(line[1]) - Board.Centre(line[0]), normal));
			float level = Vector3.DotProduct(Board.Centre(line[0]), axis);
			foreach (CCubeTile l in line)
				Check.Near(level, Vector3.DotProduct(Board.Centre(l), axis), 0.001F, what + ": line tile " + Board.Name(l) + " in the plane");
			Board.Cube.SweepBand(group);
			Check.Equal(9, Board.Set(group.m_Tiles).Count, what + ": a band three wide");
			foreach (CCubeTile t in group.m_Tiles)
			{
				if (line.Contains(t)) continue;
				Check.Near(1F, Math.Abs(Vector3.DotProduct(Board.Centre(t), axis) - level), 0.001F, what + ": " + Board.Name(t) + " one tile off the line");
				bool beside = false;
				foreach (CCubeTile l in line)
					beside |= l.m_FaceName == t.m_FaceName && Math.Abs(Vector3.DistanceBetween(Board.Centre(l), Board.Centre(t)) - 1F) < 0.001F;
				Check.True(beside, what + ": " + Board.Name(t) + " beside a line tile of its face");
			}
		}

		// The colour sweeps take the anchor's colour on their faces, leaving
		// the found groups' tiles and, once the destruction walk has run, the
		// already-delayed ones.
		public IEnumerator TestColourSweeps()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			CCubeTile[] match = { Board.Tile(0, 1, 0), Board.Tile(0, 1, 1), Board.Tile(0, 1, 2) };
			CCubeTile[] loose = { Board.Tile(0, 3, 3), Board.Tile(0, 0, 3), Board.Tile(1, 2, 2), Board.Tile(2, 1, 1), Board.Tile(2, 3, 0), Board.Tile(3, 0, 0), Board.Tile(4, 2, 2), Board.Tile(5, 1, 3) };
			string[] sweeps = { "own", "opposite", "all" };
			int[][] faces = { new int[] { 0 }, new int[] { 0, 2 }, new int[] { 0, 1, 2, 3, 4, 5 } };
			for (int s = 0; s < 3; s++)
				for (int delayed = 0; delayed < 2; delayed++)
				{
					Board.DealClean(Planted, match);
					foreach (CCubeTile t in loose) t.SetColour(Planted);
					CMatchGroup g = Group(CMatchGroup.RowLine, match);
					cube.m_Groups.Add(g);
					if (delayed == 1) cube.m_AlreadyDelayed.Add(loose[1]);
					if (s == 0) cube.SweepOwnFace(g);
					else if (s == 1) cube.SweepOppositeFaces(g);
					else cube.SweepAllFaces(g);
					List<CCubeTile> expected = new List<CCubeTile>();
					foreach (CCubeTile t in loose)
						if (Array.IndexOf(faces[s], Board.FaceOf(t)) >= 0 && !(delayed == 1 && t == loose[1])) expected.Add(t);
					string what = sweeps[s] + (delayed == 1 ? " with a delayed tile" : "");
					Board.SameSet(expected, Swept(), what);
					foreach (CCubeTile t in Swept()) Check.Equal(cube.m_EffectBonusB, t.m_Bonus, what + ": bonus");
				}
			// The opposite pair of a side face.
			Board.DealClean(Planted, Board.Tile(3, 2, 0), Board.Tile(3, 2, 1), Board.Tile(3, 2, 2), Board.Tile(1, 0, 0), Board.Tile(2, 0, 0));
			CMatchGroup side = Group(CMatchGroup.RowLine, Board.Tile(3, 2, 0), Board.Tile(3, 2, 1), Board.Tile(3, 2, 2));
			cube.m_Groups.Add(side);
			cube.SweepOppositeFaces(side);
			Board.SameSet(new CCubeTile[] { Board.Tile(1, 0, 0) }, Swept(), "faces 1 and 3 are a pair");
		}

		public IEnumerator TestRecolourNeverPicksTheAnchorsColour()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			CColorManager colours = CColorManager.Instance;
			CMersenneTwister kept = colours.Random;
			int keptCount = cube.m_ColourCount;
			cube.m_ColourCount = 6;
			int[,,] clean = Board.CleanColours();
			Board.Deal(clean, null);
			CCubeTile anchor = Board.Tile(2, 1, 1);
			int own = anchor.m_Colour;
			bool[] picked = new bool[6];
			Dictionary<CCubeTile, int> before = new Dictionary<CCubeTile, int>();
			try
			{
				for (uint seed = 0; seed < 1000; seed++)
				{
					colours.Random = new CMersenneTwister(seed);
					foreach (CCubeTile t in Board.All) before[t] = t.m_Colour;
					cube.m_RecolourGroup = null;
					cube.RecolourRandom(Group(CMatchGroup.RowLine, anchor));
					CMatchGroup recoloured = cube.m_RecolourGroup;
					Check.True(recoloured != null && recoloured.m_Tiles.Count > 0, "seed " + seed + ": tiles recoloured");
					int from = before[recoloured.m_Tiles[0]];
					Check.True(from != own, "seed " + seed + " picked the anchor's colour");
					picked[from] = true;
					int expected = 0;
					foreach (CCubeTile t in Board.All)
						if (before[t] == from) expected++;
					Check.Equal(expected, recoloured.m_Tiles.Count, "seed " + seed + ": every tile of the drawn colour");
					foreach (CCubeTile t in recoloured.m_Tiles)
					{
						Check.Equal(from, before[t], "seed " + seed + ": only the drawn colour");
						Check.Equal(own, t.m_Colour, "seed " + seed + ": recoloured to the anchor's");
						t.SetColour(from);
					}
					if (seed % 100 == 99) yield return null;
				}
				for (int c = 0; c < 6; c++) Check.True(picked[c] == (c != own), "colour " + c + " drawn: " + picked[c]);
				cube.m_ColourCount = 1;
				cube.m_RecolourGroup = null;
				cube.RecolourRandom(Group(CMatchGroup.RowLine, anchor));
				Check.True(cube.m_RecolourGroup == null, "one colour in play: nothing to recolour, and no endless draw");
			}
			finally
			{
				colours.Random = kept;
				cube.m_ColourCount = keptCount;
				cube.m_RecolourGroup = null;
			}
		}
	}
}
