using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class MatchTests : IDisposable
	{
		// White never lies on the clean board, so only the planted tiles match.
		const int Planted = 7;
		static readonly int[] FourClass = { 8, 4, 2, 0x80 };
		static readonly int[] FiveClass = { 0x100, 0x10, 0x20, 0x40 };

		public void Dispose()
		{
			if (Board.Ready) Board.Deal(Board.CleanColours(), null);
		}

		static int Back(int d) { return (d + 2) % 4; }

		static List<CMatchGroup> Test(CCubeTile anchor, out bool found, out CMatchGroup g)
		{
			List<CMatchGroup> lines = new List<CMatchGroup>();
			g = new CMatchGroup(anchor);
			found = Board.Cube.TestMatch(g, lines);
			return lines;
		}

		static void ExpectLine(CCubeTile anchor, CCubeTile[] tiles, int shape, string what)
		{
			Board.DealClean(Planted, tiles);
			bool found;
			CMatchGroup g;
			List<CMatchGroup> lines = Test(anchor, out found, out g);
			Check.True(found, what + ": a match");
			Check.True(CCubeManager.HasMatch(anchor), what + ": HasMatch agrees");
			Check.Equal(1, lines.Count, what + ": lines found");
			Check.Equal(tiles.Length, lines[0].m_Tiles.Count, what + ": tiles of the line");
			Board.SameSet(tiles, lines[0].m_Tiles, what);
			Check.True(lines[0].m_Found && lines[0].m_Checked, what + ": found and checked");
			if (shape != 0) Check.Equal(shape, lines[0].m_Shape, what + ": shape");
		}

		public IEnumerator TestRunsAcrossEveryEdge()
		{
			while (!Board.Ready) yield return null;
			List<string> edges = new List<string>();
			foreach (CCubeTile t in Board.All)
				for (int d = 0; d < 4; d++)
				{
					CCubeTile u = t.m_Neighbours[d];
					int a = Board.FaceOf(t), b = Board.FaceOf(u);
					if (a == b) continue;
					string edge = Math.Min(a, b) + "-" + Math.Max(a, b);
					if (edges.Contains(edge)) continue;
					edges.Add(edge);
					int on = CCubeManager.ContinueDirection(d, a, b);
					CCubeTile before = t.m_Neighbours[Back(d)], after = u.m_Neighbours[on];
					ExpectLine(t, new CCubeTile[] { before, t, u }, 0, "two on face " + a + ", one on face " + b);
					ExpectLine(u, new CCubeTile[] { t, u, after }, 0, "one on face " + a + ", two on face " + b);
				}
			Check.Equal(12, edges.Count, "cube edges crossed");
		}

		// The two partners of a face-corner tile are the tiles whose centres
		// lie half a tile's diagonal from its own (on the two other faces at
		// that cube corner).
		static List<CCubeTile> CornerPartners(CCubeTile a)
		{
			List<CCubeTile> partners = new List<CCubeTile>();
			foreach (CCubeTile x in Board.All)
				if (x != a && Math.Abs(Vector3.DistanceBetween(Board.Centre(x), Board.Centre(a)) - (float)Math.Sqrt(0.5)) < 0.001F)
					partners.Add(x);
			return partners;
		}

		public IEnumerator TestCornerTriples()
		{
			while (!Board.Ready) yield return null;
			List<string> corners = new List<string>();
			foreach (CCubeTile a in Board.All)
			{
				if ((a.m_Row != 0 && a.m_Row != 3) || (a.m_Column != 0 && a.m_Column != 3)) continue;
				List<CCubeTile> partners = CornerPartners(a);
				Check.Equal(2, partners.Count, Board.Name(a) + ": partners at the cube corner");
				Vector3 c = Board.Centre(a);
				string corner = Math.Sign(c.x) + "," + Math.Sign(c.y) + "," + Math.Sign(c.z);
				if (!corners.Contains(corner)) corners.Add(corner);
				Board.DealClean(Planted, a, partners[0], partners[1]);
				partners[1].SetSpecial(0x10);
				partners[1].SetColour(Planted);
				bool found;
				CMatchGroup g;
				List<CMatchGroup> lines = Test(a, out found, out g);
				string what = "corner triple at " + Board.Name(a);
				Check.True(found, what);
				Check.True(CCubeManager.HasMatch(a), what + ": HasMatch agrees");
				Check.Equal(0, lines.Count, what + ": no line");
				Check.Equal(CMatchGroup.CornerTriple, g.m_Shape, what + ": shape");
				Check.Same(a, g.m_Tiles[0], what + ": the anchor first");
				Board.SameSet(new CCubeTile[] { a, partners[0], partners[1] }, g.m_Tiles, what);
				Check.Equal(0x10, g.m_SpecialBits, what + ": a partner's special");
				Check.True(Array.IndexOf(FiveClass, a.m_PendingSpecial) >= 0, what + ": a five-class special, not " + a.m_PendingSpecial);
			}
			Check.Equal(8, corners.Count, "cube corners");
		}

		public IEnumerator TestLinesOfFourAndFive()
		{
			while (!Board.Ready) yield return null;
			// Four along a column of face 2 (directions 1 and 3).
			CCubeTile[] four = { Board.Tile(2, 0, 1), Board.Tile(2, 1, 1), Board.Tile(2, 2, 1), Board.Tile(2, 3, 1) };
			for (int i = 0; i < 4; i++)
			{
				ExpectLine(four[i], four, CMatchGroup.ColumnLine, "four in a column from tile " + i);
				Check.True(Array.IndexOf(FourClass, four[i].m_PendingSpecial) >= 0, "four-class special, not " + four[i].m_PendingSpecial);
			}
			// Five along row 0 of face 0 and on into face 4.
			CCubeTile[] five = { Board.Tile(0, 0, 0), Board.Tile(0, 0, 1), Board.Tile(0, 0, 2), Board.Tile(0, 0, 3), Board.Tile(4, 0, 0) };
			ExpectLine(five[2], five, CMatchGroup.RowLine, "five in a row");
			Check.True(Array.IndexOf(FiveClass, five[2].m_PendingSpecial) >= 0, "five-class special, not " + five[2].m_PendingSpecial);
			// Three: a match without a special.
			CCubeTile[] three = { Board.Tile(1, 1, 0), Board.Tile(1, 1, 1), Board.Tile(1, 1, 2) };
			ExpectLine(three[1], three, CMatchGroup.RowLine, "three in a row");
			Check.Equal(0, three[1].m_PendingSpecial, "no special for three");
			// Two are no match, and leave no marks.
			Board.DealClean(Planted, Board.Tile(1, 1, 1), Board.Tile(1, 1, 2));
			bool found;
			CMatchGroup g;
			Test(Board.Tile(1, 1, 1), out found, out g);
			Check.True(!found, "two tiles are no match");
			for (int d = 0; d < 4; d++) Check.True(!Board.Tile(1, 1, 1).m_DirectionFlags[d], "flag " + d + " cleared again");
		}

		public IEnumerator TestFourLineThatIsACornerTriple()
		{
			while (!Board.Ready) yield return null;
			CCubeTile a = Board.Tile(0, 0, 0);
			CCubeTile up = a.m_Neighbours[3], left = a.m_Neighbours[0];
			CCubeTile[] column = { up, a, Board.Tile(0, 1, 0), Board.Tile(0, 2, 0) };
			Board.DealClean(Planted, column);
			left.SetColour(Planted);
			bool found;
			CMatchGroup g;
			List<CMatchGroup> lines = Test(a, out found, out g);
			Check.True(found, "a match");
			Check.Equal(CMatchGroup.CornerTriple, g.m_Shape, "the anchor's group is a corner triple");
			Check.Equal(1, lines.Count, "one line of four");
			Board.SameSet(column, lines[0].m_Tiles, "the four-line");
			Check.True(Array.IndexOf(FiveClass, a.m_PendingSpecial) >= 0, "the corner makes it five-class, not " + a.m_PendingSpecial);
		}

		public IEnumerator TestMonochromeRing()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Board.Tile(0, 1, 1);
			List<CCubeTile> ring = Board.RingOracle(t, t.m_Neighbours[2]);
			Check.Equal(16, ring.Count, "tiles of the ring");
			Board.DealClean(Planted, ring.ToArray());
			int count = 0;
			CCubeManager.WalkCount(t, 2, ref count);
			Check.Equal(16, count, "the counting walk ends at its start");
			Check.True(CCubeManager.HasMatch(t), "HasMatch ends on a ring");
			bool found;
			CMatchGroup g;
			List<CMatchGroup> lines = Test(t, out found, out g);
			Check.True(found, "the ring matches");
			Check.Equal(1, lines.Count, "one line");
			Check.Equal(16, lines[0].m_Tiles.Count, "its 16 tiles once");
			Board.SameSet(ring, lines[0].m_Tiles, "the ring");
			CCubeManager.WalkClear(t, 0);
			foreach (CCubeTile x in ring)
				for (int d = 0; d < 4; d++) Check.True(!x.m_DirectionFlags[d], "the clearing walk clears " + Board.Name(x) + " flag " + d);
		}

		public IEnumerator TestExchangeColours()
		{
			while (!Board.Ready) yield return null;
			Board.Deal(Board.CleanColours(), null);
			CCubeTile a = Board.Tile(1, 1, 1);
			CCubeTile one = a.m_Neighbours[1], other = a.m_Neighbours[2];
			int ca = a.m_Colour, c1 = one.m_Colour, c2 = other.m_Colour;
			CCubeManager.ExchangeColours(a, one);
			Check.True(a.m_Colour == ca && one.m_Colour == c1, "b equal to a's neighbour 1 changes nothing");
			CCubeManager.ExchangeColours(a, other);
			Check.Equal(ca, a.m_Colour, "a keeps its colour");
			Check.Equal(c2, one.m_Colour, "neighbour 1 takes b's colour");
			Check.Equal(c1, other.m_Colour, "b takes neighbour 1's colour");
		}

		// A five-line swapped in its middle: the ends go 2 delay steps after
		// it; a tile removed by the face sweep (rank 2) waits 0.35 s instead.
		public IEnumerator TestDestructionDelays()
		{
			while (!Board.Ready) yield return null;
			CCubeTile[] five = { Board.Tile(0, 0, 0), Board.Tile(0, 0, 1), Board.Tile(0, 0, 2), Board.Tile(0, 0, 3), Board.Tile(4, 0, 0) };
			Board.DealClean(Planted, five);
			CCubeManager cube = Board.Cube;
			bool found;
			CMatchGroup g;
			Test(five[2], out found, out g);
			Check.True(found, "the five-line matches");
			float step = 0.1F;
			float[] delays = { 0.35F, step, 0F, step, 2 * step };
			five[0].m_RemovalRank = 2;
			cube.m_CascadeDelay = 0F;
			cube.m_CascadeDelayStep = step;
			float start = Time.time;
			cube.DestroyWalk(five[2], cube.m_AlreadyDelayed);
			Check.Equal(5, cube.m_AlreadyDelayed.Count, "every tile of the line is delayed once");
			Check.Near(0F, cube.m_CascadeDelay, 0.0001F, "the walk gives its steps back");
			float[] went = new float[5];
			for (int frame = 0; frame < 40; frame++)
			{
				for (int i = 0; i < 5; i++)
					if (went[i] == 0F && five[i].m_AnimState == 7) went[i] = Time.time - start + 1e-6F;
				yield return null;
			}
			// Measured from the swapped tile's own start, which waits for nothing.
			for (int i = 0; i < 5; i++)
			{
				Check.True(went[i] > 0F, "tile " + i + " started its pop");
				Check.Near(delays[i], went[i] - went[2], 1.5F / 60F, "delay of tile " + i);
			}
			cube.m_CascadeDelayStep = 0F;
			foreach (CCubeTile t in five) TileTests.Settle(t);
		}
	}
}
