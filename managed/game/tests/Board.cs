using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The scene's cube and the boards the tests deal onto it.
	public static class Board
	{
		public const int N = 4;

		public static CCubeManager Cube
		{
			get { return GameObject.Find("Cube").GetComponent(typeof(CCubeManager)) as CCubeManager; }
		}

		public static bool Ready
		{
			get
			{
				CCubeManager cube = Cube;
				return cube != null && cube.m_Faces[5] != null && cube.m_Faces[5].m_Tiles != null;
			}
		}

		public static CCubeTile Tile(int face, int row, int column)
		{
			return Cube.m_Faces[face].m_Tiles[row][column];
		}

		public static IEnumerable<CCubeTile> All
		{
			get
			{
				CCubeManager cube = Cube;
				for (int f = 0; f < 6; f++)
					for (int r = 0; r < N; r++)
						for (int c = 0; c < N; c++)
							yield return cube.m_Faces[f].m_Tiles[r][c];
			}
		}

		// A board without a match: within a face neighbours always differ
		// (columns step by 2, rows by 1, modulo 6), so a run of three would
		// need two equal neighbours on one face; the face offset is chosen so
		// that no cube corner holds a triple.
		public static int[,,] CleanColours()
		{
			for (int k = 0; k < 6; k++)
			{
				int[,,] colours = new int[6, N, N];
				for (int f = 0; f < 6; f++)
					for (int r = 0; r < N; r++)
						for (int c = 0; c < N; c++)
							colours[f, r, c] = (r + 2 * c + k * f) % 6;
				Deal(colours, null);
				bool clean = true;
				foreach (CCubeTile t in All) clean = clean && !CCubeManager.HasMatch(t);
				if (clean) return colours;
			}
			throw new CheckFailure("no clean board among the patterns");
		}

		// Deals colours (and special kinds) onto the cube as the board
		// fixture does, and clears the marks of the last case.
		public static void Deal(int[,,] colours, int[,,] specials)
		{
			CCubeManager cube = Cube;
			for (int f = 0; f < 6; f++)
				for (int r = 0; r < N; r++)
					for (int c = 0; c < N; c++)
					{
						CCubeTile t = cube.m_Faces[f].m_Tiles[r][c];
						t.SetSpecial(specials == null ? 0 : specials[f, r, c]);
						t.SetColour(colours[f, r, c]);
						t.m_PendingSpecial = 0;
						t.m_Bonus = 0;
						t.m_RemovalRank = 0;
						for (int d = 0; d < 4; d++) t.m_DirectionFlags[d] = false;
					}
			cube.m_Groups.Clear();
			cube.m_NextGroups.Clear();
			cube.m_AlreadyDelayed.Clear();
			cube.m_EffectGroup = null;
			cube.m_RecolourGroup = null;
		}

		// The clean board with the given tiles recoloured.
		public static void DealClean(int colour, params CCubeTile[] tiles)
		{
			int[,,] colours = CleanColours();
			Deal(colours, null);
			foreach (CCubeTile t in tiles) t.SetColour(colour);
		}

		public static int FaceOf(CCubeTile t)
		{
			return CCubeManager.FaceIndex(t.m_FaceName);
		}

		public static string Name(CCubeTile t)
		{
			return t == null ? "none" : String.Format("{0}({1},{2})", FaceOf(t), t.m_Row, t.m_Column);
		}

		// The tile's centre in the cube's own space.
		public static Vector3 Centre(CCubeTile t)
		{
			return Cube.transform.InverseTransformPoint(t.transform.position);
		}

		// The distinct tiles, in first-seen order.
		public static List<CCubeTile> Set(IEnumerable<CCubeTile> tiles)
		{
			List<CCubeTile> set = new List<CCubeTile>();
			foreach (CCubeTile t in tiles)
				if (!set.Contains(t)) set.Add(t);
			return set;
		}

		public static void SameSet(IEnumerable<CCubeTile> expected, IEnumerable<CCubeTile> actual, string what)
		{
			List<CCubeTile> e = Set(expected), a = Set(actual);
			foreach (CCubeTile t in e)
				Check.True(a.Contains(t), what + ": " + Name(t) + " is missing");
			foreach (CCubeTile t in a)
				Check.True(e.Contains(t), what + ": " + Name(t) + " is extra");
		}

		// The ring of tiles around the cube through t along the step t -> u:
		// every tile whose centre lies in the plane through t's centre that
		// holds the step and the face's normal.
		public static List<CCubeTile> RingOracle(CCubeTile t, CCubeTile u)
		{
			Vector3 step = Centre(u) - Centre(t);
			Vector3 normal = Cube.transform.InverseTransformDirection(t.transform.forwardAxis);
			Vector3 axis = Vector3.UnitVector(Vector3.CrossProduct(step, normal));
			float level = Vector3.DotProduct(Centre(t), axis);
			List<CCubeTile> ring = new List<CCubeTile>();
			foreach (CCubeTile x in All)
				if (Math.Abs(Vector3.DotProduct(Centre(x), axis) - level) < 0.01F) ring.Add(x);
			return ring;
		}
	}
}
