using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KorvoEngine;
using Object = KorvoEngine.Object;

// The turn machine's resolution steps: the special tiles' effects
// (state 7), scoring (state 8), refilling (state 9) and the
// re-examination for cascades (state 10).
public partial class CCubeManager
{
	// State 7: the found groups' special effects sweep tiles into the effect group.
	void Resolve()
	{
		if (m_EffectGroup != null)
		{
			m_EffectGroup.m_Tiles.Clear();
			m_EffectGroup.m_Anchor = null;
		}
		m_Groups.RemoveAll(delegate(CMatchGroup g) { return g.m_Tiles.Count < 3; });
		foreach (CMatchGroup g in m_Groups)
		{
			int before = EffectCount();
			int bits = g.m_SpecialBits;
			if ((bits & 0x100) != 0)
			{
				Rank(g.m_Tiles, 0, 0x100, true);
				SweepAllFaces(g);
				Report(CAchievementIds.AllFaceSweep, (g.m_Tiles.Count + RankSwept(before, 0x100)) / 24F);
			}
			else if ((bits & 0x80) != 0)
			{
				Rank(g.m_Tiles, 0, 0x80, true);
				SweepOppositeFaces(g);
				Report(CAchievementIds.OppositeSweep, (g.m_Tiles.Count + RankSwept(before, 0x80)) / 10F);
			}
			else if ((bits & 0x40) != 0)
				Recolour(g);
			else if ((bits & 0x20) != 0)
			{
				SweepTwoRings(g);
				RankSwept(before, 0x20);
			}
			else if ((bits & 0x10) != 0)
			{
				SweepCorners();
				RankSwept(before, 0x10);
			}
			else if ((bits & 8) != 0)
			{
				if (g.m_Tiles.Count > 4) Report(CAchievementIds.LongBand, 1F);
				SweepBand(g);
				Rank(g.m_Tiles, 0, 8, true);
			}
			else if ((bits & 4) != 0)
			{
				SweepRing(g);
				RankSwept(before, 4);
			}
			else if ((bits & 2) != 0)
			{
				Rank(g.m_Tiles, 0, 2, true);
				SweepOwnFace(g);
				Report(CAchievementIds.FaceSweep, (g.m_Tiles.Count + RankSwept(before, 2)) / 8F);
			}
		}
		if (m_EffectGroup != null)
		{
			List<CCubeTile> distinct = new List<CCubeTile>();
			foreach (CCubeTile t in m_EffectGroup.m_Tiles)
				if (!distinct.Contains(t)) distinct.Add(t);
			m_EffectGroup.m_Tiles = distinct;
		}
	}

	int EffectCount()
	{
		return m_EffectGroup == null ? 0 : m_EffectGroup.m_Tiles.Count;
	}

	static void Rank(List<CCubeTile> tiles, int from, int rank, bool always)
	{
		for (int i = from; i < tiles.Count; i++)
		{
			CCubeTile t = tiles[i];
			if (t != null && (always || t.m_RemovalRank < rank)) t.m_RemovalRank = rank;
		}
	}

	// The tiles a sweep added to the effect group take the rank unless
	// they hold a higher one; returns how many were added.
	int RankSwept(int before, int rank)
	{
		if (m_EffectGroup == null) return 0;
		Rank(m_EffectGroup.m_Tiles, before, rank, false);
		return m_EffectGroup.m_Tiles.Count - before;
	}

	void Recolour(CMatchGroup g)
	{
		if (m_RecolourGroup != null)
		{
			m_RecolourGroup.m_Tiles.Clear();
			m_RecolourGroup.m_Anchor = null;
		}
		RecolourRandom(g);
		if (m_RecolourGroup == null || m_RecolourGroup.m_Tiles.Count == 0) return;
		m_NextGroups.Clear();
		Report(CAchievementIds.Recolour, m_RecolourGroup.m_Tiles.Count / 20F);
		CEffectManager effects = CEffectManager.Instance;
		if (effects == null) return;
		foreach (CCubeTile t in m_RecolourGroup.m_Tiles)
		{
			GameObject effect = effects.NewSpecialEffect(7);
			if (effect == null) continue;
			effect.transform.position = t.transform.position;
			effect.transform.rotation = t.transform.rotation;
			effect.transform.parent = t.transform;
		}
	}

	static void Report(string achievement, float progress)
	{
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null) achievements.ReportProgress(achievement, progress);
	}

	// The scoring rule of one group: the row of the table that applies
	// (its special bit, or 0 for the rows by size), points, energy-table
	// entry (0 for none), the text popup and the effect.
	struct Rule
	{
		public int row;
		public int points;
		public int energy;
		public bool bonuses;
		public string popup;
		public int effect;
	}

	static readonly int[] RowOrder = { 0x100, 0x400, 0x10, 0x20, 0x40, 8, 4, 2, 0x80 };

	Rule RuleOf(CMatchGroup g, int combo)
	{
		int n = g.m_Tiles.Count;
		Rule r = new Rule();
		r.row = Array.Find(RowOrder, delegate(int bit) { return (g.m_SpecialBits & bit) != 0; });
		switch (r.row)
		{
			case 0x100: r.points = m_ScoreTable[8]; r.energy = 5; r.popup = CGameLiterals.PopupAllFaces; r.effect = 30; break;
			case 0x400: r.points = m_ScoreTable[12]; r.bonuses = true; r.energy = 6; r.effect = 2; break;
			case 0x10: r.points = m_ScoreTable[9]; r.bonuses = true; r.energy = 5; r.popup = CGameLiterals.PopupCorners; r.effect = 1; break;
			case 0x20: r.points = m_ScoreTable[10]; r.bonuses = true; r.energy = 5; r.popup = CGameLiterals.PopupDoubleLine; r.effect = 6; break;
			case 0x40: r.points = m_ScoreTable[11]; r.energy = 5; r.popup = CGameLiterals.PopupRecolour; r.effect = 17; break;
			case 8: r.points = m_ScoreTable[4]; r.bonuses = true; r.energy = 4; r.popup = CGameLiterals.PopupBand; r.effect = 26; break;
			case 4: r.points = m_ScoreTable[6]; r.bonuses = true; r.energy = 4; r.popup = CGameLiterals.PopupLine; r.effect = 16; break;
			case 2: r.points = m_ScoreTable[5]; r.bonuses = true; r.energy = 4; r.popup = CGameLiterals.PopupFace; r.effect = 24; break;
			case 0x80: r.points = m_ScoreTable[7]; r.bonuses = true; r.energy = 4; r.popup = CGameLiterals.PopupOpposite; r.effect = 25; break;
			default:
				if (n == 3 && g.m_Shape == CMatchGroup.CornerTriple) { r.points = 1500 * combo; r.energy = 1; r.popup = CGameLiterals.PopupCornerTriple; r.effect = 5; }
				else if (n == 3) { r.points = m_ScoreTable[0] * combo; r.effect = 12; }
				else if (n == 4) { r.points = m_ScoreTable[1] * combo; r.energy = 1; r.effect = 13; }
				else if (n == 5) { r.points = m_ScoreTable[2] * combo; r.energy = 2; r.effect = 14; }
				else if (n == 6) { r.points = m_ScoreTable[3] * combo; r.energy = 3; r.effect = 15; }
				else r.effect = 13;
				break;
		}
		if (r.bonuses)
			foreach (CCubeTile t in g.m_Tiles) r.points += t.m_Bonus;
		return r;
	}

	static void Count(ref CHUD.s_StageStats stats, Rule rule, CMatchGroup g)
	{
		int n = g.m_Tiles.Count;
		switch (rule.row)
		{
			case 0x100: stats.m_AllFaceSweeps++; break;
			case 0x400: stats.m_BonusSpecials++; break;
			case 0x10: stats.m_CornerSweeps++; break;
			case 0x20: stats.m_DoubleLineSpecials++; break;
			case 0x40: stats.m_Recolours++; break;
			case 8: stats.m_BandSpecials++; break;
			case 4: stats.m_LineSpecials++; break;
			case 2: stats.m_FaceSweeps++; break;
			case 0x80: stats.m_OppositeSweeps++; break;
			default:
				if (n == 3 && g.m_Shape == CMatchGroup.CornerTriple) stats.m_CornerTriples++;
				else if (n == 4) stats.m_FourMatches++;
				else if (n == 5) stats.m_FiveMatches++;
				else if (n == 6) stats.m_SixMatches++;
				break;
		}
	}

	// State 8: each found group explodes from its anchor and scores.
	void Score(CHUD hud)
	{
		CAchievementManager achievements = CAchievementManager.Instance;
		if (achievements != null) achievements.m_SpecialStreak = false;
		hud.m_Busy = true;
		CPopupManager popups = CPopupManager.Instance;
		int variant = Variant();
		int combo = 1;
		foreach (CMatchGroup g in m_Groups)
		{
			if (!g.m_Found) continue;
			m_CascadeDelay = 0F;
			m_AlreadyDelayed.Clear();
			DestroyWalk(g.m_Anchor, m_AlreadyDelayed);
			Rule rule = RuleOf(g, combo);
			Count(ref hud.m_Stats, rule, g);
			if (rule.row == 0x10 && achievements != null) achievements.m_SpecialStreak = true;
			if (rule.row == 4 && achievements != null) achievements.AddLine();
			if (rule.energy > 0) hud.AddEnergy(m_EnergyTable[rule.energy - 1]);
			if (rule.row == 0 && g.m_Tiles.Count == 3)
			{
				// The three-tile rule.
				if (hud.m_CascadeLevel == 1 && combo == 1) hud.AddEnergy(m_FirstMatchEnergy);
				else if (variant == 2) hud.AddEnergy(1);
			}
			PlayEffect(rule.effect);
			if (rule.popup != null && popups != null)
				popups.ShowTextLater(rule.popup, 0F, -0.774F, rule.row == 0x80 ? 2F : 0F, combo * 0.25F);
			int points = rule.points * hud.m_CascadeLevel;
			hud.AddScore(points);
			combo++;
			Debug.ReportInfo("Group of " + g.m_Tiles.Count + " at " + TileName(g.m_Anchor) + " specials " + g.m_SpecialBits +
				" scores " + points + " effect " + rule.effect);
			if (popups != null && g.m_Anchor != null)
			{
				Vector3 at = g.m_Anchor.transform.forwardAxis * -3F;
				popups.ShowScoreAt(points, at.x, at.y, at.z, g.m_Anchor.m_ShownColour);
			}
		}
		DelayEffectGroup();
		if (combo > 2)
		{
			combo--;
			if (popups != null) popups.ShowComboAt(CGameLiterals.PopupCombo, -4F, -1F, -2F);
			hud.AddEnergy(variant == 2 ? 3 : 1);
			PlayEffect(4);
			hud.m_Stats.m_BestCombo = Math.Max(hud.m_Stats.m_BestCombo, combo);
		}
		if ((variant == 0 || variant == 4) && hud.m_CascadeLevel > 4) hud.AddEnergy(1);
	}

	// The swept tiles' destruction delays: the ring's tiles one after the
	// other, the face sweep's together a little later, the rest at once.
	void DelayEffectGroup()
	{
		if (m_EffectGroup == null) return;
		float counter = 0F;
		foreach (CCubeTile t in m_EffectGroup.m_Tiles)
		{
			if (t == null) continue;
			float delay = 0F;
			if (t.m_RemovalRank == 4)
			{
				delay = counter;
				counter += 0.15F;
				if (counter > 2.4F) counter = 0F;
			}
			else if (t.m_RemovalRank == 2)
				delay = 0.35F;
			t.DestroyDelayed(delay);
		}
	}

	// The spawn class of a special kind: 0 for the four-tile kinds, 1 for
	// the five-tile kinds, 2 for 0x400, -1 for none.
	static int SpawnClass(int kind)
	{
		switch (kind)
		{
			case 8: case 4: case 2: case 0x80: return 0;
			case 0x100: case 0x20: case 0x10: case 0x40: return 1;
			case 0x400: return 2;
		}
		return -1;
	}

	// The pending specials of the group's tiles become specials while the
	// group has spawns left in their class.
	static void Spawn(CMatchGroup g)
	{
		int[] spawned = new int[3];
		foreach (CCubeTile t in g.m_Tiles)
		{
			if (t == null) continue;
			t.m_Special = 0;
			int spawnClass = SpawnClass(t.m_PendingSpecial);
			if (spawnClass < 0 || spawned[spawnClass] >= g.m_SpawnCount) continue;
			spawned[spawnClass]++;
			t.SetSpecial(t.m_PendingSpecial);
		}
	}

	// New colours for the group's tiles that hold no special; a colour
	// like the previous tile's is drawn again while the engine's draw is
	// above the limit.
	CCubeTile RefillColours(List<CCubeTile> tiles, CCubeTile previous, int limit)
	{
		foreach (CCubeTile t in tiles)
		{
			if (t == null) continue;
			t.m_PendingSpecial = 0;
			t.SetColour(t.m_Colour);
			if (t.m_Special != 0) continue;
			do t.NewRandomColour(m_ColourCount);
			while (previous != null && t.m_Colour == previous.m_Colour && KorvoEngine.Random.Range(0, 10) > limit);
			previous = t;
		}
		return previous;
	}

	// State 9: the destroyed tiles come back, some as specials.
	void Refill()
	{
		foreach (CCubeFace face in m_Faces)
			if (face != null) face.ClearTurnMarks();
		List<CMatchGroup> matched = m_Groups.FindAll(delegate(CMatchGroup g) { return g.m_Tiles.Count >= 3; });
		foreach (CMatchGroup g in matched)
		{
			Spawn(g);
			g.m_SpecialBits = 0;
			g.m_Found = false;
			g.m_Checked = false;
		}
		CCubeTile previous = matched.Count > 0 && matched[0].m_Tiles.Count > 0 ? matched[0].m_Tiles[0] : null;
		foreach (CMatchGroup g in matched) previous = RefillColours(g.m_Tiles, previous, 6);
		if (m_EffectGroup == null) return;
		Spawn(m_EffectGroup);
		RefillColours(m_EffectGroup.m_Tiles, previous, 7);
	}

	// State 10: the tiles that changed are tested again. Returns whether
	// any match was found (the machine resolves again) or the turn ends.
	bool Reexamine(CHUD hud)
	{
		hud.NextCascade();
		m_RecheckTimer = 0F;
		m_NextGroups.Clear();
		List<CCubeTile> probes = new List<CCubeTile>();
		foreach (CMatchGroup g in m_Groups)
			if (g.m_Tiles.Count >= 3) probes.AddRange(g.m_Tiles);
		if (m_RecolourGroup != null) probes.AddRange(m_RecolourGroup.m_Tiles);
		if (m_EffectGroup != null) probes.AddRange(m_EffectGroup.m_Tiles);
		foreach (CCubeTile t in probes)
		{
			CMatchGroup fresh = new CMatchGroup(t);
			if (!TestMatch(fresh, m_NextGroups) || fresh.m_Tiles.Count < 3) continue;
			fresh.m_Found = true;
			m_NextGroups.Add(fresh);
		}
		m_RecolourGroup = null;
		RemoveDuplicateGroups(m_NextGroups);
		ChooseSharedSpecials(m_NextGroups);
		if (m_NextGroups.Count == 0) return false;
		if (hud.m_CascadeLevel == 3) PlayEffectDelayed(11, 0.75F);
		if (hud.m_CascadeLevel == 5) PlayEffectDelayed(0, 0.75F);
		m_Groups.Clear();
		m_Groups.AddRange(m_NextGroups);
		m_NextGroups.Clear();
		Debug.ReportInfo("Cascade " + hud.m_CascadeLevel + ": " + m_Groups.Count + " groups");
		return true;
	}

	// Tiles compared by reference: the engine's equality of live objects is
	// the same, without a call into the engine for every comparison.
	sealed class SameObject : IEqualityComparer<CCubeTile>
	{
		public static readonly SameObject Comparer = new SameObject();
		public bool Equals(CCubeTile a, CCubeTile b) { return ReferenceEquals(a, b); }
		public int GetHashCode(CCubeTile t) { return RuntimeHelpers.GetHashCode(t); }
	}

	static HashSet<CCubeTile> TileSet(CMatchGroup g)
	{
		return new HashSet<CCubeTile>(g.m_Tiles, SameObject.Comparer);
	}

	static bool SameTiles(List<CCubeTile> a, HashSet<CCubeTile> b, int bCount)
	{
		if (a.Count != bCount) return false;
		foreach (CCubeTile t in a)
			if (!b.Contains(t)) return false;
		return true;
	}

	// A group whose tiles equal those of an earlier group goes.
	public static void RemoveDuplicateGroups(List<CMatchGroup> groups)
	{
		List<HashSet<CCubeTile>> sets = groups.ConvertAll(TileSet);
		for (int i = 0; i < groups.Count; i++)
			for (int j = groups.Count - 1; j > i; j--)
				if (SameTiles(groups[j].m_Tiles, sets[i], groups[i].m_Tiles.Count))
				{
					groups.RemoveAt(j);
					sets.RemoveAt(j);
				}
	}

	static CCubeTile SharedTile(CMatchGroup a, HashSet<CCubeTile> b)
	{
		foreach (CCubeTile t in a.m_Tiles)
			if (b.Contains(t)) return t;
		return null;
	}

	// Where two groups cross, the smaller one's four or five tiles leave
	// their special at the crossing (one spawn); the larger may leave two.
	void ChooseSharedSpecials(List<CMatchGroup> groups)
	{
		List<HashSet<CCubeTile>> sets = groups.ConvertAll(TileSet);
		for (int i = 0; i < groups.Count; i++)
			for (int j = 0; j < groups.Count; j++)
			{
				if (i == j) continue;
				CMatchGroup first = groups[i], second = groups[j];
				CCubeTile t = SharedTile(first, sets[j]);
				if (ReferenceEquals(t, null)) continue;
				int r = CColorManager.Instance.Random.Next(0, 3);
				if (first.m_Tiles.Count < second.m_Tiles.Count)
				{
					if (first.m_Tiles.Count == 4) t.m_PendingSpecial = FourClass[r];
					else if (first.m_Tiles.Count == 5) t.m_PendingSpecial = FiveClass[r];
					first.m_SpawnCount = 1;
				}
				else
					first.m_SpawnCount = 2;
			}
	}
}
