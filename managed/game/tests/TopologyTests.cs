using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class TopologyTests
	{
		static int Back(int d) { return (d + 2) % 4; }

		public IEnumerator TestLinksAreSymmetric()
		{
			while (!Board.Ready) yield return null;
			int tiles = 0;
			foreach (CCubeTile t in Board.All)
			{
				tiles++;
				for (int d = 0; d < 4; d++)
				{
					CCubeTile u = t.m_Neighbours[d];
					Check.True(u != null, Board.Name(t) + " has neighbour " + d);
					Check.True(u != t, Board.Name(t) + " is not its own neighbour");
					Check.True(Array.IndexOf(u.m_Neighbours, t) >= 0, Board.Name(u) + " links back to " + Board.Name(t));
				}
			}
			Check.Equal(96, tiles, "tiles of the cube");
		}

		// Centres of linked tiles are one tile apart on a face, or meet at an
		// edge: both half a tile plus the gap's half from the edge they share.
		public IEnumerator TestLinkedCentres()
		{
			while (!Board.Ready) yield return null;
			foreach (CCubeTile t in Board.All)
				for (int d = 0; d < 4; d++)
				{
					CCubeTile u = t.m_Neighbours[d];
					Vector3 a = Board.Centre(t), b = Board.Centre(u);
					float distance = Vector3.DistanceBetween(a, b);
					if (u.m_FaceName == t.m_FaceName)
					{
						Check.Near(1F, distance, 0.001F, Board.Name(t) + " to " + Board.Name(u));
						continue;
					}
					// Across an edge: the two faces' normals are perpendicular and
					// each centre lies 0.5 from the edge line.
					Vector3 na = Board.Cube.transform.InverseTransformDirection(t.transform.forwardAxis);
					Vector3 nb = Board.Cube.transform.InverseTransformDirection(u.transform.forwardAxis);
					Check.Near(0F, Vector3.DotProduct(na, nb), 0.001F, Board.Name(t) + " and " + Board.Name(u) + " on neighbouring faces");
					Check.Near((float)Math.Sqrt(0.5), distance, 0.001F, Board.Name(t) + " to " + Board.Name(u) + " around the edge");
				}
		}

		// From every tile in every direction 16 steps with the crossing table
		// come back to the start through 16 distinct tiles, the ring the
		// geometry gives.
		public IEnumerator TestRingsClose()
		{
			while (!Board.Ready) yield return null;
			foreach (CCubeTile start in Board.All)
				for (int d0 = 0; d0 < 4; d0++)
				{
					List<CCubeTile> seen = new List<CCubeTile>();
					CCubeTile t = start;
					int d = d0;
					for (int step = 0; step < 16; step++)
					{
						CCubeTile u = t.m_Neighbours[d];
						Check.True(!seen.Contains(u), "ring from " + Board.Name(start) + " direction " + d0 + " revisits " + Board.Name(u));
						seen.Add(u);
						d = CCubeManager.ContinueDirection(d, Board.FaceOf(t), Board.FaceOf(u));
						t = u;
					}
					Check.Same(start, t, "16 steps from " + Board.Name(start) + " in direction " + d0 + " end at the start");
					CCubeTile inFace = start.m_Neighbours[d0].m_FaceName == start.m_FaceName ? start.m_Neighbours[d0] : start.m_Neighbours[Back(d0)];
					Board.SameSet(Board.RingOracle(start, inFace), seen, "ring from " + Board.Name(start) + " direction " + d0);
				}
		}

		public IEnumerator TestFaceSetUp()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			Vector3[] angles = {
				new Vector3(0F, 0F, 0F), new Vector3(0F, 270F, 0F), new Vector3(0F, 180F, 0F),
				new Vector3(0F, 90F, 0F), new Vector3(270F, 0F, 0F), new Vector3(90F, 0F, 0F)
			};
			for (int f = 0; f < 6; f++)
			{
				Check.Equal(CGameLiterals.FaceNames[f], cube.m_Faces[f].gameObject.name, "face " + f + " name");
				Check.Same(cube.transform, cube.m_Faces[f].transform.parent, "face " + f + " parent");
				Quaternion expected = Quaternion.Euler(angles[f]);
				float dot = Math.Abs(Quaternion.DotProduct(expected, cube.m_Faces[f].transform.localRotation));
				Check.Near(1F, dot, 0.0001F, "face " + f + " turn");
			}
			// Face 0 is unturned: its tiles lie where the grid formula puts them.
			for (int r = 0; r < 4; r++)
				for (int c = 0; c < 4; c++)
					Check.Near(new Vector3(r - 1.5F, 1.5F - c, -2F), Board.Centre(Board.Tile(0, r, c)), 0.0001F, "tile " + r + "," + c);
			Check.True(cube.m_MarkerA != null && cube.m_MarkerB != null && cube.m_MarkerA != cube.m_MarkerB, "two selection markers");
			Check.True(cube.transform.Find("Body(Clone)") != null, "the body is the cube's child");
		}
	}
}
