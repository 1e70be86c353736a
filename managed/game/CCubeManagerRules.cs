using System;
using System.Collections.Generic;
using KorvoEngine;

// The cube's topology and match rules: the links between tiles (across the
// faces' edges too), the line walks, the match test, the destruction walk
// and the sweeps of the special tiles. Every walk stops when it comes back
// to a tile it has visited, so a ring of one colour counts its tiles once.
public partial class CCubeManager
{
	static readonly int[] FourClass = { 8, 4, 2, 0x80 };
	static readonly int[] FiveClass = { 0x100, 0x10, 0x20, 0x40 };

	public static int FaceIndex(string faceName)
	{
		return Array.IndexOf(CGameLiterals.FaceNames, faceName);
	}

	// The direction to continue with after stepping in direction d from a
	// tile of face `from` to a tile of face `to`.
	public static int ContinueDirection(int d, int from, int to)
	{
		switch (d)
		{
			case 0:
				if (from == 1 && to == 5) return 3;
				if (from == 3 && to == 5) return 1;
				if (from == 2 && to == 5) return 2;
				if (from == 5 && to == 2) return 2;
				break;
			case 1:
				if (from == 5 && to == 1) return 2;
				if (from == 4 && to == 1) return 0;
				break;
			case 2:
				if (from == 1 && to == 4) return 3;
				if (from == 3 && to == 4) return 1;
				if (from == 2 && to == 4) return 0;
				if (from == 5 && to == 0) return 2;
				if (from == 4 && to == 2) return 0;
				break;
			case 3:
				if (from == 5 && to == 3) return 2;
				if (from == 4 && to == 3) return 0;
				break;
		}
		return d;
	}

	static int ContinueDirection(int d, CCubeTile from, CCubeTile to)
	{
		return ContinueDirection(d, FaceIndex(from.m_FaceName), FaceIndex(to.m_FaceName));
	}

	CCubeTile TileAt(int face, int row, int column)
	{
		return m_Faces[face].m_Tiles[row][column];
	}

	public void LinkNeighbours()
	{
		int n = CCubeFace.s_GridSize;
		int m = n - 1;
		for (int fi = 0; fi < 6; fi++)
		{
			if (m_Faces[fi] == null || m_Faces[fi].m_Tiles == null) return;
		}
		for (int fi = 0; fi < 6; fi++)
		{
			int f = FaceIndex(m_Faces[fi].gameObject.name);
			for (int r = 0; r < n; r++)
				for (int c = 0; c < n; c++)
				{
					CCubeTile t = TileAt(fi, r, c);
					// Direction 1: (r + 1, c).
					if (r < m) t.m_Neighbours[1] = TileAt(fi, r + 1, c);
					else if (f <= 2) t.m_Neighbours[1] = TileAt(f + 1, 0, c);
					else if (f == 3) t.m_Neighbours[1] = TileAt(0, 0, c);
					else if (f == 4) t.m_Neighbours[1] = TileAt(1, c, m);
					else t.m_Neighbours[1] = TileAt(1, m - c, 0);
					// Direction 3: (r - 1, c).
					if (r > 0) t.m_Neighbours[3] = TileAt(fi, r - 1, c);
					else if (f >= 1 && f <= 3) t.m_Neighbours[3] = TileAt(f - 1, m, c);
					else if (f == 0) t.m_Neighbours[3] = TileAt(3, m, c);
					else if (f == 4) t.m_Neighbours[3] = TileAt(3, m - c, m);
					else t.m_Neighbours[3] = TileAt(3, c, 0);
					// Direction 0: (r, c - 1).
					if (c > 0) t.m_Neighbours[0] = TileAt(fi, r, c - 1);
					else switch (f)
					{
						case 0: t.m_Neighbours[0] = TileAt(5, r, m); break;
						case 1: t.m_Neighbours[0] = TileAt(5, m, m - r); break;
						case 2: t.m_Neighbours[0] = TileAt(5, m - r, 0); break;
						case 3: t.m_Neighbours[0] = TileAt(5, 0, r); break;
						case 4: t.m_Neighbours[0] = TileAt(0, r, m); break;
						default: t.m_Neighbours[0] = TileAt(2, m - r, 0); break;
					}
					// Direction 2: (r, c + 1).
					if (c < m) t.m_Neighbours[2] = TileAt(fi, r, c + 1);
					else switch (f)
					{
						case 0: t.m_Neighbours[2] = TileAt(4, r, 0); break;
						case 1: t.m_Neighbours[2] = TileAt(4, m, r); break;
						case 2: t.m_Neighbours[2] = TileAt(4, m - r, m); break;
						case 3: t.m_Neighbours[2] = TileAt(4, 0, m - r); break;
						case 4: t.m_Neighbours[2] = TileAt(2, m - r, m); break;
						default: t.m_Neighbours[2] = TileAt(0, r, 0); break;
					}
				}
		}
	}

	// The two tiles that meet a corner tile at the cube's corner, as
	// neighbour directions; null for a tile that is no face corner.
	static int[] CornerDirections(CCubeTile t)
	{
		int m = CCubeFace.s_GridSize - 1;
		int r = (int)t.m_Row, c = (int)t.m_Column;
		if (r == 0 && c == 0) return new int[] { 3, 0 };
		if (r == m && c == 0) return new int[] { 1, 0 };
		if (r == m && c == m) return new int[] { 1, 2 };
		if (r == 0 && c == m) return new int[] { 3, 2 };
		return null;
	}

	static bool IsCornerTriple(CCubeTile t, out int[] directions)
	{
		directions = CornerDirections(t);
		if (directions == null) return false;
		CCubeTile a = t.m_Neighbours[directions[0]], b = t.m_Neighbours[directions[1]];
		return a != null && b != null && a.m_Colour == t.m_Colour && b.m_Colour == t.m_Colour;
	}

	// The collecting walk: follows t's colour in direction d (turning at the
	// faces' edges), appending each tile to the group and marking the way.
	public static void WalkCollect(CCubeTile t, ref CMatchGroup group, int d, ref int count, ref int largest)
	{
		while (t != null)
		{
			largest = Math.Max(largest, t.m_Special);
			CCubeTile next = t.m_Neighbours[d];
			if (next == null || next.m_Colour != t.m_Colour || group.m_Tiles.Contains(next)) return;
			next.m_AnimFinished = false;
			count++;
			group.m_Tiles.Add(next);
			t.m_DirectionFlags[d] = true;
			d = ContinueDirection(d, t, next);
			t = next;
		}
	}

	// The counting walk: t itself and every tile of its colour beyond it in
	// direction d, each counted once.
	public static void WalkCount(CCubeTile t, int d, ref int count)
	{
		WalkCount(t, d, ref count, new List<CCubeTile>());
	}

	static void WalkCount(CCubeTile t, int d, ref int count, List<CCubeTile> visited)
	{
		if (t == null || visited.Contains(t)) return;
		visited.Add(t);
		count++;
		while (true)
		{
			CCubeTile next = t.m_Neighbours[d];
			if (next == null || next.m_Colour != t.m_Colour || visited.Contains(next)) return;
			visited.Add(next);
			count++;
			d = ContinueDirection(d, t, next);
			t = next;
		}
	}

	// The length of t's run along directions d1 and d2, each tile once.
	static int RunLength(CCubeTile t, int d1, int d2)
	{
		List<CCubeTile> visited = new List<CCubeTile>();
		int count = 0;
		WalkCount(t, d1, ref count, visited);
		visited.Remove(t);
		count--;
		WalkCount(t, d2, ref count, visited);
		return count;
	}

	public static void WalkClear(CCubeTile t, int d)
	{
		List<CCubeTile> visited = new List<CCubeTile>();
		while (t != null && !visited.Contains(t))
		{
			visited.Add(t);
			CCubeTile next = t.m_Neighbours[d];
			if (next == null || next.m_Colour != t.m_Colour) return;
			t.m_DirectionFlags[d] = false;
			d = ContinueDirection(d, t, next);
			t = next;
		}
	}

	public static bool HasMatch(CCubeTile t)
	{
		if (t == null) return false;
		int[] corner;
		if (IsCornerTriple(t, out corner)) return true;
		return RunLength(t, 1, 3) >= 3 || RunLength(t, 0, 2) >= 3;
	}

	// Neighbour 1 of a and b exchange colours; a keeps its own.
	public static void ExchangeColours(CCubeTile a, CCubeTile b)
	{
		if (a == null || b == null) return;
		CCubeTile first = a.m_Neighbours[1];
		if (first == null) return;
		int c = first.m_Colour;
		first.SetColour(b.m_Colour);
		b.SetColour(c);
	}

	// The ring walk: `remaining` + 1 tiles onwards from t in direction d,
	// whatever their colour.
	public static void WalkRing(CCubeTile t, ref CMatchGroup group, int d, int remaining)
	{
		while (t != null)
		{
			remaining--;
			CCubeTile next = t.m_Neighbours[d];
			if (next == null) return;
			if (group == null) group = new CMatchGroup(next);
			group.m_Tiles.Add(next);
			d = ContinueDirection(d, t, next);
			t = next;
			if (remaining < 0) return;
		}
	}

	static CMatchGroup Line(CCubeTile anchor, int shape, int d1, int d2)
	{
		CMatchGroup line = new CMatchGroup(anchor);
		line.m_Tiles.Add(anchor);
		line.m_Shape = shape;
		int count = 1, largest = 0;
		WalkCollect(anchor, ref line, d1, ref count, ref largest);
		WalkCollect(anchor, ref line, d2, ref count, ref largest);
		line.m_SpecialBits |= largest;
		return line;
	}

	public bool TestMatch(CMatchGroup g, List<CMatchGroup> nextGroups)
	{
		CCubeTile a = g == null ? null : g.m_Anchor;
		if (a == null) return false;
		int[] corner;
		if (IsCornerTriple(a, out corner))
		{
			CCubeTile b = a.m_Neighbours[corner[0]], c = a.m_Neighbours[corner[1]];
			g.m_Tiles.Add(a);
			g.m_Tiles.Add(b);
			g.m_Tiles.Add(c);
			a.m_DirectionFlags[corner[0]] = true;
			a.m_DirectionFlags[corner[1]] = true;
			g.m_SpecialBits |= b.m_Special | c.m_Special;
			g.m_Shape = CMatchGroup.CornerTriple;
		}
		CMatchGroup column = Line(a, CMatchGroup.ColumnLine, 1, 3);
		CMatchGroup row = Line(a, CMatchGroup.RowLine, 0, 2);
		if (g.m_Tiles.Count < 3)
		{
			if (column.m_Tiles.Count < 3) { WalkClear(a, 1); WalkClear(a, 3); column.m_SpecialBits = 0; }
			if (row.m_Tiles.Count < 3) { WalkClear(a, 0); WalkClear(a, 2); row.m_SpecialBits = 0; }
		}
		bool lines = column.m_Tiles.Count >= 3 || row.m_Tiles.Count >= 3;
		if (!lines && g.m_Tiles.Count < 3) return false;
		bool four = false, five = g.m_Shape == CMatchGroup.CornerTriple;
		foreach (CMatchGroup line in new CMatchGroup[] { column, row })
		{
			if (line.m_Tiles.Count < 3) continue;
			line.m_Found = true;
			line.m_Checked = true;
			if (nextGroups != null) nextGroups.Add(line);
			if (line.m_Tiles.Count == 4) four = true;
			if (line.m_Tiles.Count == 5) five = true;
		}
		int r = CColorManager.Instance.Random.Next(0, 3);
		if (four)
		{
			a.m_PendingSpecial = FourClass[r];
			Debug.ReportInfo("A four-tile match leaves special " + FourClass[r] + " at " + a.m_FaceName);
		}
		if (five)
		{
			a.m_PendingSpecial = FiveClass[r];
			Debug.ReportInfo("A five-class match leaves special " + FiveClass[r] + " at " + a.m_FaceName);
		}
		return true;
	}

	// The destruction cascade: matched tiles explode outwards from t, one
	// delay step per step along the marked directions.
	public void DestroyWalk(CCubeTile t, List<CCubeTile> alreadyDelayed)
	{
		if (t == null || alreadyDelayed.Contains(t)) return;
		t.DestroyDelayed(t.m_RemovalRank == 2 ? 0.35F : m_CascadeDelay);
		alreadyDelayed.Add(t);
		foreach (int d in new int[] { 1, 2, 3, 0 })
		{
			if (!t.m_DirectionFlags[d]) continue;
			m_CascadeDelay += m_CascadeDelayStep;
			DestroyWalk(t.m_Neighbours[d], alreadyDelayed);
			m_CascadeDelay -= m_CascadeDelayStep;
		}
	}

	void AddToEffectGroup(CCubeTile t, int bonus)
	{
		if (m_EffectGroup == null) m_EffectGroup = new CMatchGroup(t);
		else if (m_EffectGroup.m_Anchor == null) m_EffectGroup.m_Anchor = t;
		t.m_Bonus = bonus;
		m_EffectGroup.m_Tiles.Add(t);
	}

	bool InFoundGroup(CCubeTile t)
	{
		foreach (CMatchGroup group in m_Groups)
			if (group.m_Found && group.m_Tiles.Contains(t)) return true;
		return false;
	}

	// Tiles of the colour on the face that no found group holds (nor, once
	// the destruction walk has run, the already-delayed list).
	List<CCubeTile> ColourOnFace(int colour, int face)
	{
		List<CCubeTile> found = new List<CCubeTile>();
		if (face < 0 || face >= 6 || m_Faces[face] == null || m_Faces[face].m_Tiles == null) return found;
		foreach (CCubeTile[] row in m_Faces[face].m_Tiles)
			foreach (CCubeTile t in row)
			{
				if (t == null || t.m_Colour != colour || InFoundGroup(t)) continue;
				if (m_AlreadyDelayed.Count > 0 && m_AlreadyDelayed.Contains(t)) continue;
				found.Add(t);
			}
		return found;
	}

	public void SweepColourOnFace(int colour, int face)
	{
		foreach (CCubeTile t in ColourOnFace(colour, face))
			AddToEffectGroup(t, m_EffectBonusB);
	}

	int FaceOf(CMatchGroup group)
	{
		return group == null || group.m_Anchor == null ? -1 : FaceIndex(group.m_Anchor.m_FaceName);
	}

	public void SweepAllFaces(CMatchGroup group)
	{
		if (group == null || group.m_Anchor == null) return;
		for (int f = 0; f < 6; f++) SweepColourOnFace(group.m_Anchor.m_Colour, f);
	}

	public void SweepOwnFace(CMatchGroup group)
	{
		if (group == null || group.m_Anchor == null) return;
		SweepColourOnFace(group.m_Anchor.m_Colour, FaceOf(group));
	}

	public void SweepOppositeFaces(CMatchGroup group)
	{
		int face = FaceOf(group);
		if (face < 0) return;
		// The opposite pairs are faces 0 and 2, 1 and 3, 4 and 5.
		int other = face < 4 ? (face + 2) % 4 : 9 - face;
		int first = Math.Min(face, other);
		SweepColourOnFace(group.m_Anchor.m_Colour, first);
		SweepColourOnFace(group.m_Anchor.m_Colour, Math.Max(face, other));
	}

	// Another colour in play is drawn; all its tiles take the anchor's colour.
	// With fewer than two colours in play there is none to draw.
	public void RecolourRandom(CMatchGroup group)
	{
		if (group == null || group.m_Anchor == null || m_ColourCount < 2) return;
		CColorManager colours = CColorManager.Instance;
		int own = group.m_Anchor.m_Colour;
		int colour;
		do colour = colours.Random.Next(0, m_ColourCount - 1); while (colour == own);
		for (int f = 0; f < 6; f++)
			foreach (CCubeTile t in ColourOnFace(colour, f))
			{
				if (m_RecolourGroup == null) m_RecolourGroup = new CMatchGroup(t);
				else if (m_RecolourGroup.m_Anchor == null) m_RecolourGroup.m_Anchor = t;
				t.m_Bonus = m_EffectBonusB;
				m_RecolourGroup.m_Tiles.Add(t);
			}
		if (m_RecolourGroup == null) return;
		foreach (CCubeTile t in m_RecolourGroup.m_Tiles) t.SetColour(own);
	}

	void RingInto(CCubeTile start, int d, int remaining)
	{
		CMatchGroup ring = null;
		WalkRing(start, ref ring, d, remaining);
		if (ring == null) return;
		foreach (CCubeTile t in ring.m_Tiles) AddToEffectGroup(t, m_EffectBonusA);
	}

	public void SweepRing(CMatchGroup group)
	{
		if (group == null || group.m_Anchor == null) return;
		RingInto(group.m_Anchor, group.m_Shape == CMatchGroup.ColumnLine ? 3 : 0, 15);
	}

	public void SweepTwoRings(CMatchGroup group)
	{
		if (group == null) return;
		CCubeTile carrier = group.m_Tiles.Find(delegate(CCubeTile t) { return t != null && t.m_Special == 0x20; });
		if (carrier == null) return;
		RingInto(carrier, 0, 16);
		RingInto(carrier, 1, 16);
	}

	public void SweepCorners()
	{
		int m = CCubeFace.s_GridSize - 1;
		foreach (CCubeFace face in m_Faces)
		{
			if (face == null || face.m_Tiles == null) continue;
			AddToEffectGroup(face.m_Tiles[0][0], m_EffectBonusA);
			AddToEffectGroup(face.m_Tiles[0][m], m_EffectBonusA);
			AddToEffectGroup(face.m_Tiles[m][0], m_EffectBonusA);
			AddToEffectGroup(face.m_Tiles[m][m], m_EffectBonusA);
		}
	}

	// Widens the group's line into a band three tiles wide.
	public void SweepBand(CMatchGroup group)
	{
		if (group == null || group.m_Anchor == null) return;
		int anchorFace = FaceOf(group);
		bool anchorOnSide = anchorFace == 1 || anchorFace == 3;
		bool anchorOnCap = anchorFace == 4 || anchorFace == 5;
		List<CCubeTile> band = new List<CCubeTile>();
		foreach (CCubeTile t in group.m_Tiles)
		{
			int face = FaceIndex(t.m_FaceName);
			int[] directions;
			if (group.m_Shape == CMatchGroup.ColumnLine)
				directions = (face == 1 || face == 3) && anchorOnCap ? new int[] { 1, 3 } : new int[] { 0, 2 };
			else if (group.m_Shape == CMatchGroup.RowLine)
				directions = (face == 4 || face == 5) && anchorOnSide ? new int[] { 0, 2 } : new int[] { 3, 1 };
			else
				directions = new int[] { 0, 1, 2, 3 };
			foreach (int d in directions)
			{
				t.m_DirectionFlags[d] = true;
				CCubeTile side = t.m_Neighbours[d];
				if (side == null || group.m_Tiles.Contains(side) || band.Contains(side)) continue;
				side.m_Bonus = m_EffectBonusA;
				band.Add(side);
			}
		}
		group.m_Tiles.AddRange(band);
	}
}
