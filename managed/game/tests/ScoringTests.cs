using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// One planted match per row of the scoring table, resolved and scored
	// by the turn machine's states 7 and 8: points, energy, the statistic
	// counted and the effect played.
	public class ScoringTests : IDisposable
	{
		// Every planted anchor carries this bonus: the rows that add tile
		// bonuses show it (unless a sweep gave the anchor its own).
		const int AnchorBonus = 7;

		public void Dispose()
		{
			CModeController.Instance.m_Variant = 0;
			Board.Cube.m_FirstMatchEnergy = 0;
			Board.Cube.m_EnergyTable = new int[] { 1, 2, 3, 2, 2, 3 };
		}

		delegate int Stat(CHUD.s_StageStats s);

		struct Row
		{
			public string what;
			public int tiles;       // a line of face 0's column 1; 0 for the corner triple
			public int special;     // the kind the anchor carries
			public int cascade;
			public int points;
			public int energy;      // energy gained
			public Stat stat;       // the statistic that grows by one, or null
			public int effect;
			public bool popup;      // a text popup follows

			public Row(string what, int tiles, int special, int cascade, int points, int energy, Stat stat, int effect, bool popup)
			{
				this.what = what; this.tiles = tiles; this.special = special; this.cascade = cascade; this.points = points;
				this.energy = energy; this.stat = stat; this.effect = effect; this.popup = popup;
			}
		}

		static readonly Row[] Rows = {
			new Row("all-face special", 3, 0x100, 1, 18000, 2, delegate(CHUD.s_StageStats s) { return s.m_AllFaceSweeps; }, 30, true),
			new Row("bonus special", 3, 0x400, 1, 25000 + AnchorBonus, 3, delegate(CHUD.s_StageStats s) { return s.m_BonusSpecials; }, 2, false),
			new Row("corner sweep", 3, 0x10, 1, 15000 + AnchorBonus, 2, delegate(CHUD.s_StageStats s) { return s.m_CornerSweeps; }, 1, true),
			// Both rings cross the column: its three tiles carry ring bonuses of 50.
			new Row("double line", 3, 0x20, 1, 12000 + 150, 2, delegate(CHUD.s_StageStats s) { return s.m_DoubleLineSpecials; }, 6, true),
			new Row("recolour", 3, 0x40, 1, 8000, 2, delegate(CHUD.s_StageStats s) { return s.m_Recolours; }, 17, true),
			// The band widens the column by the six tiles beside it, 50 each.
			new Row("band", 3, 8, 1, 3000 + AnchorBonus + 300, 2, delegate(CHUD.s_StageStats s) { return s.m_BandSpecials; }, 26, true),
			new Row("line special", 3, 4, 1, 6000 + 150, 2, delegate(CHUD.s_StageStats s) { return s.m_LineSpecials; }, 16, true),
			new Row("face sweep", 3, 2, 1, 3000 + AnchorBonus, 2, delegate(CHUD.s_StageStats s) { return s.m_FaceSweeps; }, 24, true),
			new Row("opposite sweep", 3, 0x80, 1, 8000 + AnchorBonus, 2, delegate(CHUD.s_StageStats s) { return s.m_OppositeSweeps; }, 25, true),
			new Row("corner triple", 0, 0, 1, 1500, 1, delegate(CHUD.s_StageStats s) { return s.m_CornerTriples; }, 5, true),
			new Row("line of 3", 3, 0, 1, 300, 0, null, 12, false),
			new Row("line of 4", 4, 0, 1, 600, 1, delegate(CHUD.s_StageStats s) { return s.m_FourMatches; }, 13, false),
			new Row("line of 5", 5, 0, 1, 1500, 2, delegate(CHUD.s_StageStats s) { return s.m_FiveMatches; }, 14, false),
			new Row("line of 6", 6, 0, 1, 3000, 3, delegate(CHUD.s_StageStats s) { return s.m_SixMatches; }, 15, false),
			new Row("line of 7", 7, 0, 1, 0, 0, null, 13, false),
			new Row("line of 3 on cascade level 2", 3, 0, 2, 600, 0, null, 12, false),
			new Row("line of 4 on cascade level 3", 4, 0, 3, 1800, 1, delegate(CHUD.s_StageStats s) { return s.m_FourMatches; }, 13, false),
		};

		static int Sum(CHUD.s_StageStats s)
		{
			return s.m_BestCombo + s.m_CornerTriples + s.m_FourMatches + s.m_FiveMatches + s.m_SixMatches +
				s.m_BandSpecials + s.m_FaceSweeps + s.m_LineSpecials + s.m_OppositeSweeps + s.m_DoubleLineSpecials +
				s.m_AllFaceSweeps + s.m_CornerSweeps + s.m_Recolours + s.m_BonusSpecials;
		}

		// Plants the row's match and leaves the cube's groups as state 5
		// leaves them: the anchor's group and the lines it found.
		static CCubeTile Plant(Row row)
		{
			CCubeManager cube = Board.Cube;
			CCubeTile anchor;
			if (row.tiles == 0)
			{
				// Face 0's corner (0, 0) and its partners at the cube's corner.
				anchor = Board.Tile(0, 0, 0);
				Board.DealClean(Turns.Planted, anchor, anchor.m_Neighbours[3], anchor.m_Neighbours[0]);
			}
			else
			{
				CCubeTile[] line = Turns.Column(row.tiles);
				anchor = line[1];
				Board.DealClean(Turns.Planted, line);
			}
			if (row.special != 0)
			{
				anchor.SetSpecial(row.special);
				anchor.SetColour(Turns.Planted);
			}
			anchor.m_Bonus = AnchorBonus;
			CMatchGroup g = new CMatchGroup(anchor);
			cube.m_Groups.Add(g);
			g.m_Found = cube.TestMatch(g, cube.m_Groups);
			g.m_Checked = true;
			Check.True(g.m_Found, row.what + ": planted match");
			cube.m_MatchFound = true;
			return anchor;
		}

		public IEnumerator TestEachRowOfTheTable()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			foreach (Row row in Rows)
			{
				Turns.Prepare();
				CHUD hud = Turns.Hud;
				Plant(row);
				hud.m_CascadeLevel = row.cascade;
				cube.m_State = 7;
				Check.True(!cube.StepTurn(0F), row.what + ": resolving");
				Check.Equal(8, cube.m_State, row.what + ": resolved");
				Check.Equal(1, cube.m_Groups.Count, row.what + ": one group of three or more");
				CMatchGroup g = cube.m_Groups[0];
				Transform lastPopup = Turns.Popups.m_LastPopup;
				Check.True(!cube.StepTurn(0F), row.what + ": scoring");
				Check.Equal(4, cube.m_State, row.what + ": scored");
				Check.Equal(row.points, hud.m_Score, row.what + ": points");
				Check.Equal(10 + row.energy, hud.m_Energy, row.what + ": energy");
				Check.Equal(row.effect, Turns.Sound.m_LastEffect, row.what + ": effect");
				Check.Equal(row.stat == null ? 0 : 1, Sum(hud.m_Stats), row.what + ": statistics counted");
				if (row.stat != null) Check.Equal(1, row.stat(hud.m_Stats), row.what + ": its statistic");
				Check.True(hud.m_Busy, row.what + ": the HUD is busy");
				// The score popup: p in the anchor's shown colour, 3 units out on its side (jittered).
				Transform score = Turns.Popups.m_LastPopup;
				Check.True(score != null && score != lastPopup, row.what + ": a score popup");
				Vector3 side = g.m_Anchor.transform.forwardAxis * -3F;
				Vector3 off = score.position - side;
				Check.True(Math.Abs(off.x) <= 0.25F && Math.Abs(off.y) <= 0.5F && Math.Abs(off.z) <= 0.75F,
					row.what + ": the score popup near " + side + " but at " + score.position);
				Check.Same(CColorManager.Instance.TextMaterials[g.m_Anchor.m_ShownColour], score.renderer.sharedMaterial,
					row.what + ": the score popup's material");
				yield return new WaitForSeconds(0.3F);
				bool text = Turns.Popups.m_LastPopup != score;
				Check.Equal(row.popup, text, row.what + ": a text popup a quarter second later");
				if (text)
				{
					// Shown a few frames ago, it has begun to rise.
					Vector3 at = Turns.Popups.m_LastPopup.position;
					Check.True(at.x == 0F && at.z == (row.special == 0x80 ? 2F : 0F), row.what + ": the text popup's place " + at);
					Check.True(at.y >= -0.774F && at.y < -0.774F + 0.1F, row.what + ": the text popup's height " + at.y);
				}
				yield return Board.Cube.RunCoroutine(Turns.Settle());
			}
		}

		// A three-tile line on the first cascade level with the first combo
		// gives the first-match energy: 0, or -3 in the third kind of game,
		// where later three-tile lines give 1.
		public IEnumerator TestFirstMatchEnergyOfTheThirdKind()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			CModeController.Instance.m_Variant = 2;
			cube.ApplyVariant();
			Check.Equal(-3, cube.m_FirstMatchEnergy, "first-match energy");
			Check.Equal("1 2 2 1 2 4", String.Join(" ", Array.ConvertAll(cube.m_EnergyTable, delegate(int e) { return e.ToString(); })), "energy table");
			foreach (int cascade in new int[] { 1, 2 })
			{
				Turns.Prepare();
				Plant(new Row("line of 3", 3, 0, cascade, 0, 0, null, 0, false));
				Turns.Hud.m_CascadeLevel = cascade;
				cube.m_State = 7;
				cube.StepTurn(0F);
				cube.StepTurn(0F);
				Check.Equal(cascade == 1 ? 7 : 11, Turns.Hud.m_Energy, "energy after a line of 3 on cascade level " + cascade);
				Check.Equal(300 * cascade, Turns.Hud.m_Score, "points on cascade level " + cascade);
				yield return Board.Cube.RunCoroutine(Turns.Settle());
			}
		}
	}
}
