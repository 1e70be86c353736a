using System;
using System.Collections;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class TileTests : IDisposable
	{
		CCubeTile used;

		public void Dispose()
		{
			CGameManager.s_Playing = false;
			if (used != null) Settle(used);
			if (Board.Ready) Board.Deal(Board.CleanColours(), null);
		}

		// Puts a tile back at rest: no model, no animation, no destruction.
		public static void Settle(CCubeTile t)
		{
			if (t.m_Model != null) Object.DestroyImmediate(t.m_Model);
			t.m_Model = null;
			t.m_AnimState = 0;
			t.m_DestroyPending = false;
			t.m_Destroyed = false;
			t.m_Progress = 0F;
			foreach (Transform child in t.transform) Object.Destroy(child.gameObject);
			t.m_Overlay = null;
		}

		static Vector3 InFront(CCubeTile t, float d)
		{
			return t.transform.position + t.transform.forwardAxis * -d;
		}

		CCubeTile Take(int face, int row, int column)
		{
			used = Board.Tile(face, row, column);
			return used;
		}

		public IEnumerator TestSameFaceMove()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Take(0, 1, 1);
			CCubeTile n = t.m_Neighbours[2];
			t.Select(CEffectManager.Instance.NewModel(), 0.3F, 10F);
			t.MoveTo(n.m_Colour, 2, false, 1.0F, 0.3F, 5F, 5F);
			CGameManager.s_Playing = true;
			int arrived = -1, idle = -1;
			for (int frame = 1; frame <= 90 && idle < 0; frame++)
			{
				yield return null;
				if (arrived < 0 && t.m_MoveArrived)
				{
					arrived = frame;
					Check.Near(n.transform.position - t.transform.forwardAxis * 0.3F, t.m_Model.transform.position, 0.001F, "the model over the neighbour");
				}
				if (t.m_AnimState == 0) idle = frame;
			}
			// 1 / 60 s a frame: speed 5 arrives after 0.2 s, the hold ends 1 s later.
			Check.True(Math.Abs(arrived - 12) <= 1, "arrived after frame " + arrived);
			Check.True(Math.Abs(idle - arrived - 60) <= 1, "idle at frame " + idle);
		}

		public IEnumerator TestEdgeMoveTurns()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Take(0, 3, 2);
			Check.True(t.m_Neighbours[1].m_FaceName != t.m_FaceName, "direction 1 leaves the face");
			t.Select(CEffectManager.Instance.NewModel(), 0.3F, 10F);
			t.MoveTo(0, 1, false, 1.0F, 0.3F, 6F, 5F);
			CGameManager.s_Playing = true;
			for (int frame = 0; frame < 30 && !t.m_MoveArrived; frame++) yield return null;
			Check.True(t.m_MoveArrived, "the edge move arrived");
			Quaternion expected = Quaternion.AngleAxis(-90F, new Vector3(0F, 1F, 0F));
			float dot = Math.Abs(Quaternion.DotProduct(expected, t.m_Model.transform.localRotation));
			Check.Near(1F, dot, 0.0005F, "turned -90 degrees about its up axis");
			// The arc ends in front of the neighbour, lifted from it.
			CCubeTile n = t.m_Neighbours[1];
			Check.Near(n.transform.position - n.transform.forwardAxis * 0.3F, t.m_Model.transform.position, 0.05F, "over the neighbour");
		}

		public IEnumerator TestPop()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Take(0, 2, 2);
			t.SetColour(3);
			t.m_RemovalRank = 4;
			CHUD hud = CHUD.Instance;
			int flashes = hud.m_FlashRequests;
			CGameManager.s_Playing = true;
			t.DestroyDelayed(0.05F);
			t.DestroyDelayed(0F);
			for (int frame = 0; frame < 400 && !t.m_Destroyed; frame++) yield return null;
			Check.True(t.m_Destroyed, "the tile is destroyed");
			Check.True(t.m_AnimFinished, "the destruction finished");
			Check.Equal(0, t.m_AnimState, "idle again");
			Check.Equal(0, t.m_RemovalRank, "the removal rank is reset");
			Check.True(t.m_Model == null, "the model is gone");
			Check.Equal(flashes + 1, hud.m_FlashRequests, "one flash (the second request was ignored)");
			Transform effect = t.transform.Find("Ring Effect(Clone)");
			Check.True(effect != null, "the line special's effect took the tile's place");
			Check.Near(InFront(t, 0.4F), effect.position, 0.03F, "where the model popped to");
			Check.Equal(CCubeTile.HoleColour, t.m_ShownColour, "the tile shows the hole");
		}

		public IEnumerator TestNothingAdvancesWhileNotPlaying()
		{
			while (!Board.Ready) yield return null;
			CCubeTile t = Take(0, 1, 2);
			CGameManager.s_Playing = false;
			t.Select(CEffectManager.Instance.NewModel(), 0.3F, 10F);
			t.MoveTo(1, 0, false, 1.0F, 0.3F, 5F, 5F);
			for (int frame = 0; frame < 10; frame++) yield return null;
			Check.Equal(5, t.m_AnimState, "still moving");
			Check.Near(0F, t.m_Progress, 0F, "no progress");
		}

		public IEnumerator TestSpecialsAndHoles()
		{
			while (!Board.Ready) yield return null;
			CColorManager colours = CColorManager.Instance;
			CCubeTile t = Take(1, 1, 1);
			t.SetSpecial(0x10);
			t.SetColour(2);
			Check.True(t.m_Overlay != null, "a special tile wears its overlay");
			Check.Equal("Corners Overlay(Clone)", t.m_Overlay.gameObject.name, "the kind's overlay");
			Check.Equal("Corners Green", t.m_Overlay.renderer.sharedMaterial.name, "in the tile's colour");
			Check.Near(InFront(t, 0.01F), t.m_Overlay.position, 0.0001F, "just in front of the tile");
			t.ShowColour(CCubeTile.HoleColour);
			Transform overlay = t.m_Overlay;
			t.SetSpecial(0);
			Check.Equal(colours.TileMaterials[6].name, t.renderer.sharedMaterial.name, "the hole stays shown");
			Check.True(t.m_Overlay == overlay && overlay != null, "and the overlay stays");
			Check.Equal(0, t.m_Special, "the kind is cleared");
			t.SetColour(4);
			Check.True(t.m_Overlay == null, "a plain tile drops its overlay");
			Check.Equal(colours.TileMaterials[4].name, t.renderer.sharedMaterial.name, "the cyan material");
			yield return null;
			Check.True(overlay == null, "the dropped overlay is destroyed");
		}

		public IEnumerator TestNewRandomColour()
		{
			while (!Board.Ready) yield return null;
			CColorManager colours = CColorManager.Instance;
			CMersenneTwister kept = colours.Random;
			colours.Random = new CMersenneTwister(11u);
			CCubeTile t = Take(2, 2, 2);
			bool[] seen = new bool[8];
			try
			{
				for (int i = 0; i < 400; i++)
				{
					t.m_Destroyed = true;
					t.NewRandomColour(9);
					Check.True(t.m_Colour >= 0 && t.m_Colour <= 5, "NewRandomColour(9) gave " + t.m_Colour);
					Check.True(!t.m_Destroyed, "the tile is no longer destroyed");
					seen[t.m_Colour] = true;
					t.NewRandomColour(0);
					Check.Equal(0, t.m_Colour, "NewRandomColour(0)");
					t.NewRandomColour(-4);
					Check.Equal(0, t.m_Colour, "NewRandomColour(-4)");
				}
				for (int c = 0; c < 6; c++) Check.True(seen[c], "colour " + c + " drawn");
				Check.Equal(colours.TileMaterials[0].name, t.renderer.sharedMaterial.name, "colour 0's material");
			}
			finally
			{
				colours.Random = kept;
			}
		}
	}
}
