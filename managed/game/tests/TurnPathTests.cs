using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Turns driven by presses: the hits handed to the board are those of
	// rays cast from the main camera through the tiles' screen points.
	public class TurnPathTests : IDisposable
	{
		public void Dispose()
		{
			CGameManager.s_Playing = false;
			CModeController.s_Paused = false;
		}

		// Two tiles of face 0 side by side (b is a's neighbour 2) and one
		// that is neither's neighbour.
		static CCubeTile A { get { return Board.Tile(0, 1, 1); } }
		static CCubeTile B { get { return Board.Tile(0, 1, 2); } }
		static CCubeTile Far { get { return Board.Tile(0, 3, 3); } }

		public void TestAdjacency()
		{
			CCubeTile a = Board.Tile(0, 0, 0);
			for (int d = 0; d < 4; d++)
				Check.True(CCubeManager.IsAdjacent(a, a.m_Neighbours[d]), "neighbour " + d + " of a corner tile, across the edges too");
			Check.True(!CCubeManager.IsAdjacent(a, a), "a tile and itself");
			Check.True(!CCubeManager.IsAdjacent(a, null) && !CCubeManager.IsAdjacent(null, a), "a missing tile");
			Check.True(!CCubeManager.IsAdjacent(a, Board.Tile(0, 1, 1)), "a diagonal tile");
		}

		public IEnumerator TestASwapWithoutAMatchSwapsBack()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile a = A, b = B;
			a.SetColour(Turns.Lone);
			b.SetColour(Turns.Planted);
			Turns.Press(a);
			Check.Equal(2, cube.m_InputMode, "one tile selected");
			Check.Equal(20, Turns.Sound.m_LastEffect, "the select effect");
			Check.Same(a.transform, cube.m_MarkerA.transform.parent, "marker A on the first tile");
			Turns.Press(b);
			Check.Equal(3, cube.m_InputMode, "a turn");
			Check.Equal(31, Turns.Sound.m_LastEffect, "the neighbour effect");
			Check.Equal(9, Turns.Hud.m_Energy, "the move spent");
			Check.Same(b.transform, cube.m_MarkerB.transform.parent, "marker B on the second tile");
			List<int> states = new List<int>();
			bool backLifts = false;
			CGameManager.s_Playing = true;
			states.Add(cube.m_State);
			for (int frames = 0; frames < 300 && cube.m_InputMode == 3; frames++)
			{
				yield return null;
				if (states[states.Count - 1] != cube.m_State) states.Add(cube.m_State);
				// The swap back lifts the first tile by the second lift and the other way round.
				if (cube.m_State == 3 && cube.m_PreviousState == 5)
					backLifts = a.m_Lift == cube.m_SecondLift && b.m_Lift == cube.m_FirstLift;
			}
			Check.Equal("1 3 5 3 2 0", Turns.Text(states), "the states of the turn");
			Check.True(backLifts, "the lifts of the swap back");
			Check.Equal(1, cube.m_InputMode, "the turn ended");
			Check.Equal(Turns.Lone, a.m_Colour, "the first tile's colour restored");
			Check.Equal(Turns.Planted, b.m_Colour, "the second tile's colour restored");
			Check.Equal(10, Turns.Hud.m_Energy, "the move given back");
			Check.Equal(0, Turns.Hud.m_Score, "no points");
			Check.Equal(0, cube.m_Groups.Count, "groups emptied");
			Check.True(cube.m_MarkerA.transform.parent == null && cube.m_MarkerB.transform.parent == null, "markers cleared");
			Check.Near(Vector3.zero, cube.m_MarkerA.transform.position, 0.0001F, "marker A at the origin");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// A swap whose result matches on both tiles: two found lines, a
		// combo of 3, its popup and its energy.
		public IEnumerator TestASwapMatchingOnBothTiles()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile a = A, b = B;
			// Column 1 reads W B W and column 2 B W B (W white, B black): the
			// swap makes both columns one colour.
			Board.DealClean(Turns.Planted, Board.Tile(0, 0, 1), Board.Tile(0, 2, 1), b);
			foreach (CCubeTile t in new CCubeTile[] { Board.Tile(0, 0, 2), Board.Tile(0, 2, 2), a }) t.SetColour(Turns.Lone);
			foreach (CCubeTile t in Board.All) t.m_PopRate = Turns.QuickPop;
			Turns.Press(a);
			Turns.Press(b);
			List<int> states = new List<int>();
			int scored = -1, energy = -1, effect = -1, bestCombo = -1, lines = -1;
			bool combo = false;
			Vector3 comboAt = Vector3.zero;
			CGameManager.s_Playing = true;
			states.Add(cube.m_State);
			for (int frames = 0; frames < 540 && cube.m_InputMode == 3; frames++)
			{
				yield return null;
				if (states[states.Count - 1] != cube.m_State) states.Add(cube.m_State);
				if (cube.m_State == 6 && lines < 0)
					lines = cube.m_Groups.FindAll(delegate(CMatchGroup g) { return g.m_Found && g.m_Tiles.Count >= 3; }).Count;
				if (cube.m_State == 4 && scored < 0)
				{
					scored = Turns.Hud.m_Score;
					energy = Turns.Hud.m_Energy;
					effect = Turns.Sound.m_LastEffect;
					bestCombo = Turns.Hud.m_Stats.m_BestCombo;
					Transform popup = Turns.Popups.m_LastPopup;
					combo = popup != null;
					if (combo) comboAt = popup.position;
				}
			}
			string sequence = Turns.Text(states);
			Check.True(sequence.StartsWith("1 3 5 6 2 7 8 4 9 10 "), "the states of the turn: " + sequence);
			Check.True(sequence.EndsWith(" 10 0"), "the turn ends after a re-examination: " + sequence);
			Check.Equal(2, lines, "two lines found by the swap");
			Check.Equal(300 + 600, scored, "two lines of three, combos 1 and 2");
			Check.Equal(10, energy, "the move spent, the combo's energy back");
			Check.Equal(4, effect, "the combo effect last");
			Check.Equal(2, bestCombo, "best combo");
			Check.True(combo, "a popup");
			Check.Near(new Vector3(-4F, -1F, -2F), comboAt, 0.0001F, "the combo popup at its place");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// A press on a tile that is not the first one's neighbour moves the
		// selection there; the turn then swaps the new pair.
		public IEnumerator TestReselectingThenSwapping()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile far = Far, c = A, d = B;
			Turns.Press(far);
			Turns.Press(c);
			Check.Equal(2, cube.m_InputMode, "the new tile selected");
			Check.Equal(4, far.m_AnimState, "the first tile sinks back");
			Check.Equal(1, cube.m_Groups.Count, "one group: the new selection's");
			Check.Same(c, cube.m_Groups[0].m_Anchor, "the new selection first");
			Check.Same(c.transform, cube.m_MarkerA.transform.parent, "marker A moved");
			Turns.Press(d);
			Check.Equal(3, cube.m_InputMode, "a turn");
			Check.Same(c, cube.m_Groups[0].m_Anchor, "the turn's first tile");
			Check.Same(d, cube.m_Groups[1].m_Anchor, "the turn's second tile");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		public IEnumerator TestTappingTheSelectedTileAgain()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile a = A;
			Turns.Press(a);
			Turns.Press(a);
			Check.Equal(1, cube.m_InputMode, "nothing selected");
			Check.Equal(0, cube.m_Groups.Count, "groups emptied");
			Check.Equal(27, Turns.Sound.m_LastEffect, "the deselect effect");
			Check.Equal(4, a.m_AnimState, "the tile sinks back");
			Check.True(cube.m_MarkerA.transform.parent == null, "marker cleared");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// Tiles that face away from the camera are not picked, whatever ray hits them.
		public IEnumerator TestTilesFacingAwayAreIgnored()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile back = Board.Tile(2, 1, 1), side = Board.Tile(1, 1, 1);
			Ray fromBehind = new Ray(back.transform.position - back.transform.forwardAxis * 5F, back.transform.forwardAxis);
			Ray fromTheSide = new Ray(side.transform.position - side.transform.forwardAxis * 5F, side.transform.forwardAxis);
			foreach (Ray ray in new Ray[] { fromBehind, fromTheSide })
			{
				RaycastHit hit = Turns.HitAlong(ray, "a tile facing away");
				Check.True(hit.collider.gameObject.GetComponent(typeof(CCubeTile)) != null, "the ray hits a tile");
				cube.Press(hit);
				Check.Equal(1, cube.m_InputMode, "a tile facing away is not selected");
				Check.Equal(0, cube.m_Groups.Count, "no group");
			}
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}

		// While the game is paused the board stands still; while no game is
		// played a turn does not go on.
		public IEnumerator TestPausedOrNotPlaying()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			Turns.Press(A);
			Turns.Press(B);
			Check.Equal(3, cube.m_InputMode, "a turn");
			CModeController.s_Paused = true;
			CGameManager.s_Playing = true;
			float phase = cube.m_BobPhase;
			Vector3 position = cube.transform.position;
			for (int i = 0; i < 30; i++) yield return null;
			Check.Equal(1, cube.m_State, "paused: the turn waits");
			Check.Equal(phase, cube.m_BobPhase, "paused: no bobbing");
			Check.Near(position, cube.transform.position, 0F, "paused: the cube stays");
			CModeController.s_Paused = false;
			CGameManager.s_Playing = false;
			for (int i = 0; i < 30; i++) yield return null;
			Check.Equal(1, cube.m_State, "not playing: the turn waits");
			Check.True(cube.m_BobPhase > phase, "not playing: the cube bobs");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}
	}
}
