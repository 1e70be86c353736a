using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class FaceTests : IDisposable
	{
		GameObject made;

		public void Dispose()
		{
			if (made != null) Object.Destroy(made);
			CGameManager.s_Playing = false;
			if (Board.Ready) Board.Deal(Board.CleanColours(), null);
		}

		// A cube's selection markers rest at the scene's root between turns:
		// destroying the cube (a replay, the way back to the menu) takes them along.
		public IEnumerator TestDestroyingACubeTakesItsMarkersAlong()
		{
			made = new GameObject("Spare Cube");
			CCubeManager cube = made.AddComponent(typeof(CCubeManager)) as CCubeManager;
			yield return null;
			GameObject a = cube.m_MarkerA, b = cube.m_MarkerB;
			Check.True(a != null && b != null, "the set-up made both markers");
			cube.ClearMarkers();
			Object.DestroyImmediate(made);
			made = null;
			yield return null;
			Check.True(a == null, "the first marker went with the cube");
			Check.True(b == null, "the second marker went with the cube");
		}

		public void TestBags()
		{
			made = new GameObject("Bag Face");
			CCubeFace face = made.AddComponent(typeof(CCubeFace)) as CCubeFace;
			face.FillBag(6);
			Check.Equal(18, face.m_ColourBag.Count, "FillBag(6)");
			for (int c = 0; c < 6; c++)
				Check.Equal(3, face.m_ColourBag.FindAll(delegate(CColorManager.eColors x) { return (int)x == c; }).Count, "copies of colour " + c);
			face.m_ColourBag.Clear();
			for (int round = 0; round < 50; round++)
			{
				face.m_ColourBag.Clear();
				face.FillBag(4);
				Check.Equal(20, face.m_ColourBag.Count, "FillBag(4)");
				int[] dealt = new int[6];
				for (int i = 0; i < 16; i++) dealt[face.DealColour()]++;
				for (int c = 0; c < 4; c++) Check.True(dealt[c] <= 5, "colour " + c + " dealt " + dealt[c] + " times");
				Check.Equal(0, dealt[4] + dealt[5], "only the four colours");
				Check.Equal(4, face.m_ColourBag.Count, "four left in the bag");
			}
			face.m_ColourBag.Clear();
			face.FillBag(5);
			face.FillBag(5);
			Check.Equal(40, face.m_ColourBag.Count, "the bag is not emptied first");
		}

		public void TestTilePositions()
		{
			for (int r = 0; r < 4; r++)
				for (int c = 0; c < 4; c++)
					Check.Near(new Vector3(r - 1.5F, 1.5F - c, -2F), CCubeFace.TilePosition(r, c), 0.00001F, "tile " + r + "," + c);
		}

		static void DealFromBags(CCubeManager cube)
		{
			foreach (CCubeFace face in cube.m_Faces)
			{
				face.m_ColourBag.Clear();
				face.FillBag(cube.m_ColourCount);
				foreach (CCubeTile[] row in face.m_Tiles)
					foreach (CCubeTile t in row) t.SetColour(face.DealColour());
			}
		}

		// The intro: six rounds of every face's re-roll leave no match.
		public IEnumerator TestIntroRerollsLeaveNoMatch()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			int matchedDeals = 0;
			for (int deal = 0; deal < 1000; deal++)
			{
				DealFromBags(cube);
				bool matched = false;
				foreach (CCubeTile t in Board.All) matched |= CCubeManager.HasMatch(t);
				if (matched) matchedDeals++;
				for (int round = 0; round < 6; round++)
					foreach (CCubeFace face in cube.m_Faces) face.RerollMatches();
				foreach (CCubeTile t in Board.All)
					Check.True(!CCubeManager.HasMatch(t), "deal " + deal + ": " + Board.Name(t) + " still matches");
				if (deal % 50 == 49) yield return null;
			}
			Check.True(matchedDeals > 500, "most deals start with a match: " + matchedDeals);
		}

		// A tile ringed by its own colour changes nothing by its exchanges;
		// the re-roll still ends, and the tile leaves the match.
		public IEnumerator TestRingedTileEnds()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Board.Tile(0, 1, 1);
			Board.DealClean(7, t, t.m_Neighbours[0], t.m_Neighbours[1], t.m_Neighbours[2], t.m_Neighbours[3]);
			Check.True(CCubeManager.HasMatch(t), "the ringed tile matches");
			Board.Cube.m_Faces[0].RerollMatches();
			Check.True(!CCubeManager.HasMatch(t), "the ringed tile left its match");
			foreach (CCubeTile[] row in Board.Cube.m_Faces[0].m_Tiles)
				foreach (CCubeTile x in row) Check.True(!CCubeManager.HasMatch(x), Board.Name(x) + " matches after the re-roll");
		}

		// Faces turned away from the camera draw no tile. With the cube
		// turned, a face is towards the camera when its centre lies nearer
		// to the camera than the cube's centre does.
		public IEnumerator TestVisibility()
		{
			while (!Board.Ready) yield return null;
			Transform cube = Board.Cube.transform;
			Quaternion kept = cube.rotation;
			Camera camera = GameObject.Find(CGameLiterals.CameraName).camera;
			try
			{
				Vector3[] turns = { new Vector3(20F, 30F, 0F), new Vector3(-25F, 200F, 10F), new Vector3(60F, -40F, 0F) };
				foreach (Vector3 turn in turns)
				{
					cube.rotation = Quaternion.Euler(turn);
					CGameManager.s_Playing = true;
					yield return null;
					yield return null;
					int shown = 0;
					for (int f = 0; f < 6; f++)
					{
						Vector3 centre = Vector3.zero;
						foreach (CCubeTile[] row in Board.Cube.m_Faces[f].m_Tiles)
							foreach (CCubeTile t in row) centre += t.transform.position / 16F;
						bool towards = Vector3.DotProduct(centre - cube.position, camera.transform.forwardAxis) < 0F;
						if (towards) shown++;
						foreach (CCubeTile[] row in Board.Cube.m_Faces[f].m_Tiles)
							foreach (CCubeTile t in row)
								Check.Equal(towards, t.renderer.enabled, "turned " + turn + ": tile " + Board.Name(t) + " drawn");
					}
					Check.Equal(3, shown, "turned " + turn + ": faces towards the camera");
					CGameManager.s_Playing = false;
					yield return null;
				}
			}
			finally
			{
				cube.rotation = kept;
				CGameManager.s_Playing = false;
			}
		}
	}
}
