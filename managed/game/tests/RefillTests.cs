using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// States 9 and 10: the refill of the destroyed tiles and the
	// re-examination that finds the cascades.
	public class RefillTests : IDisposable
	{
		static readonly int[] FourClass = { 8, 4, 2, 0x80 };

		public void Dispose()
		{
			CCubeManager cube = Board.Cube;
			cube.m_ColourCount = 5;
			Turns.Hud.m_Level = 1;
		}

		static CMatchGroup Found(params CCubeTile[] tiles)
		{
			CMatchGroup g = new CMatchGroup(tiles[0]);
			g.m_Tiles.AddRange(tiles);
			g.m_Found = g.m_Checked = true;
			return g;
		}

		static void Step(CCubeManager cube, int state, float dt)
		{
			cube.m_State = state;
			cube.StepTurn(dt);
		}

		// The group's pending specials take the spawns of their class: the
		// four-tile kinds share one, the five-tile kinds another, 0x400 a third.
		public IEnumerator TestPendingSpecialsWithinTheSpawnCounts()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			int[] pending = { 8, 4, 0x100, 0x400, 0x20 };
			int[][] expected = { new int[] { 8, 0, 0x100, 0x400, 0 }, new int[] { 8, 4, 0x100, 0x400, 0x20 } };
			for (int spawns = 1; spawns <= 2; spawns++)
			{
				Turns.Prepare();
				CCubeTile[] line = Turns.Column(5);
				Board.DealClean(Turns.Planted, line);
				CMatchGroup g = Found(line);
				g.m_SpawnCount = spawns;
				g.m_SpecialBits = 0x100;
				for (int i = 0; i < line.Length; i++)
				{
					line[i].m_PendingSpecial = pending[i];
					line[i].m_Destroyed = true;
				}
				cube.m_Groups.Add(g);
				cube.m_RefillTimer = cube.m_RefillWait;
				Step(cube, 9, 0F);
				Check.Equal(10, cube.m_State, "refilled");
				for (int i = 0; i < line.Length; i++)
				{
					string what = spawns + " spawns, tile " + i;
					CCubeTile t = line[i];
					Check.Equal(expected[spawns - 1][i], t.m_Special, what + ": special");
					Check.Equal(0, t.m_PendingSpecial, what + ": pending cleared");
					Check.True(!t.m_Destroyed, what + ": the turn's marks cleared");
					if (t.m_Special != 0)
						Check.Equal(Turns.Planted, t.m_Colour, what + ": a special keeps its colour");
					else
						Check.True(t.m_Colour >= 0 && t.m_Colour < cube.m_ColourCount, what + ": a new colour in play, " + t.m_Colour);
				}
				Check.True(g.m_SpecialBits == 0 && !g.m_Found && !g.m_Checked, "the group's bits and flags cleared");
				yield return Board.Cube.RunCoroutine(Turns.Settle());
			}
		}

		public IEnumerator TestARecolourGroupDoublesTheRecheckWait()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			foreach (bool recolour in new bool[] { false, true })
			{
				Turns.Prepare();
				if (recolour) cube.m_RecolourGroup = Found(Board.Tile(2, 2, 2));
				string what = recolour ? "with a recolour group" : "without";
				Check.Near(recolour ? 1F : 0.5F, cube.RecheckWait, 0F, what + ": the wait");
				Step(cube, 10, 0.45F);
				Check.Equal(10, cube.m_State, what + ": waiting after 0.45 s");
				Step(cube, 10, recolour ? 0.5F : 0.1F);
				Check.Equal(recolour ? 10 : 0, cube.m_State, what + ": after " + (recolour ? 0.95 : 0.55) + " s");
				if (recolour)
				{
					Step(cube, 10, 0.1F);
					Check.Equal(0, cube.m_State, what + ": after 1.05 s, nothing matches");
					Check.True(cube.m_RecolourGroup == null, "the recolour group forgotten");
				}
				Check.Equal(2, Turns.Hud.m_CascadeLevel, what + ": the next cascade level");
				yield return Board.Cube.RunCoroutine(Turns.Settle());
			}
		}

		// Each tile of a refilled line finds the same line again: one group stays.
		public IEnumerator TestDuplicateGroupsAreRemoved()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			Turns.Prepare();
			CCubeTile[] line = Turns.Column(3);
			Board.DealClean(Turns.Planted, line);
			cube.m_Groups.Add(Found(line));
			cube.m_RecheckTimer = cube.m_RecheckWait;
			Step(cube, 10, 0F);
			Check.Equal(7, cube.m_State, "a cascade to resolve");
			Check.Equal(1, cube.m_Groups.Count, "one group of the line");
			Board.SameSet(line, cube.m_Groups[0].m_Tiles, "the line");
			Check.Equal(0, cube.m_NextGroups.Count, "next groups emptied");

			CMatchGroup x = Found(line[0], line[1], line[2]), y = Found(line[1], line[2], Board.Tile(3, 0, 0));
			CMatchGroup again = Found(line[2], line[0], line[1]);
			List<CMatchGroup> groups = new List<CMatchGroup>(new CMatchGroup[] { x, y, again });
			CCubeManager.RemoveDuplicateGroups(groups);
			Check.Equal(2, groups.Count, "the later duplicate goes");
			Check.True(groups[0] == x && groups[1] == y, "the first of the two and the other group stay");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// A four-line crossing a five-line: the crossing tile gets a
		// four-class special to come, the four-line one spawn, the five-line two.
		public IEnumerator TestAFourLineCrossingALongerLine()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			Turns.Prepare();
			CCubeTile[] column = Turns.Column(4);
			CCubeTile[] row = { Board.Tile(0, 1, 0), Board.Tile(0, 1, 1), Board.Tile(0, 1, 2), Board.Tile(0, 1, 3), Board.Tile(4, 1, 0) };
			List<CCubeTile> all = Board.Set(column);
			all.AddRange(Board.Set(row).FindAll(delegate(CCubeTile t) { return !all.Contains(t); }));
			Board.DealClean(Turns.Planted, all.ToArray());
			cube.m_Groups.Add(Found(all.ToArray()));
			cube.m_RecheckTimer = cube.m_RecheckWait;
			Step(cube, 10, 0F);
			Check.Equal(7, cube.m_State, "a cascade to resolve");
			Check.Equal(2, cube.m_Groups.Count, "the two lines");
			CMatchGroup four = cube.m_Groups.Find(delegate(CMatchGroup g) { return g.m_Tiles.Count == 4; });
			CMatchGroup five = cube.m_Groups.Find(delegate(CMatchGroup g) { return g.m_Tiles.Count == 5; });
			Check.True(four != null && five != null, "a line of four and one of five");
			Board.SameSet(column, four.m_Tiles, "the four-line");
			Board.SameSet(row, five.m_Tiles, "the five-line");
			CCubeTile crossing = Board.Tile(0, 1, 1);
			Check.True(Array.IndexOf(FourClass, crossing.m_PendingSpecial) >= 0, "a four-class special at the crossing, not " + crossing.m_PendingSpecial);
			Check.Equal(1, four.m_SpawnCount, "the four-line's spawns");
			Check.Equal(2, five.m_SpawnCount, "the five-line's spawns");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// The colour count grows at levels 5 and 7 and never beyond 6.
		public IEnumerator TestColourCountByLevel()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			cube.m_ColourCount = 5;
			int[] levels = { 2, 3, 4, 5, 6, 7, 8, 9, 5, 6, 7 };
			int[] counts = { 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6 };
			for (int i = 0; i < levels.Length; i++)
			{
				Turns.Hud.m_Level = levels[i];
				cube.OnStageStarted(Turns.Hud, EventArgs.Empty);
				Check.Equal(counts[i], cube.m_ColourCount, "colours after a stage reaching level " + levels[i]);
			}
		}
	}
}
