using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// What the turn tests share: a HUD that counts energy, tiles that pop
	// quickly, presses through the tiles' screen points and the record of
	// the states a turn passes.
	public static class Turns
	{
		// White never lies on the clean board, so only the planted tiles match.
		public const int Planted = 7;
		// Black neither, so one tile of each cannot match.
		public const int Lone = 6;
		public const float QuickPop = 20F;

		public static CHUD Hud { get { return CHUD.Instance; } }
		public static CSoundPlayer Sound { get { return CSoundPlayer.Instance; } }
		public static CPopupManager Popups { get { return CPopupManager.Instance; } }

		// A move-limited HUD at 10 energy, no score, cascade level 1.
		public static void ResetHud()
		{
			CHUD hud = Hud;
			hud.m_Timed = false;
			hud.m_MoveLimited = true;
			hud.m_Energy = 10;
			hud.m_Score = 0;
			hud.m_Stats = new CHUD.s_StageStats();
			hud.m_CascadeLevel = 1;
			hud.m_Busy = false;
			// No stage ends in the middle of a test.
			hud.m_Target = Int32.MaxValue;
		}

		public static void Prepare()
		{
			CModeController.s_Paused = false;
			CGameManager.s_Playing = false;
			CCubeManager cube = Board.Cube;
			cube.m_InputMode = 1;
			cube.m_State = 0;
			cube.m_PreviousState = 0;
			cube.m_RefillTimer = cube.m_RecheckTimer = 0F;
			cube.m_IntroPending = false;
			cube.ClearMarkers();
			Board.Deal(Board.CleanColours(), null);
			foreach (CCubeTile t in Board.All) t.m_PopRate = QuickPop;
			ResetHud();
			Sound.m_LastEffect = -1;
		}

		// (A coroutine to wait for.) Leaves the board as the next test expects it: no turn, no marks,
		// tiles at rest with their models gone.
		public static IEnumerator Settle()
		{
			CCubeManager cube = Board.Cube;
			CGameManager.s_Playing = true;
			CModeController.s_Paused = false;
			for (int frames = 0; frames < 300 && (cube.m_InputMode == 3 || Busy()); frames++) yield return null;
			CGameManager.s_Playing = false;
			cube.m_InputMode = 1;
			cube.m_State = 0;
			cube.m_Groups.Clear();
			cube.m_NextGroups.Clear();
			cube.m_EffectGroup = null;
			cube.m_RecolourGroup = null;
			cube.ClearMarkers();
			foreach (CCubeFace face in cube.m_Faces) face.ClearTurnMarks();
			foreach (CCubeTile t in Board.All) t.m_PopRate = 1F;
			Board.Deal(Board.CleanColours(), null);
			Hud.m_Target = 5000;
		}

		static bool Busy()
		{
			foreach (CCubeTile t in Board.All)
				if (t.m_AnimState != 0 || t.m_DestroyPending) return true;
			return false;
		}

		// The pointer ray through the tile's centre on the screen, as the board casts it.
		public static RaycastHit HitOn(CCubeTile t)
		{
			Camera camera = CModeController.s_MainCamera;
			Check.True(camera != null, "the main camera");
			Ray ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(t.transform.position));
			return HitAlong(ray, Board.Name(t));
		}

		public static RaycastHit HitAlong(Ray ray, string what)
		{
			RaycastHit hit;
			Check.True(Physics.RaycastFirst(ray, out hit, Single.PositiveInfinity, ~(1 << 2)), what + ": the ray hits");
			return hit;
		}

		public static void Press(CCubeTile t)
		{
			Board.Cube.Press(HitOn(t));
		}

		// Runs the turn the presses started to its end, recording each state
		// it passes (one transition a frame at most, so none is missed).
		// Run it as a coroutine of its own and wait for it.
		public static IEnumerator Play(List<int> states)
		{
			CCubeManager cube = Board.Cube;
			CGameManager.s_Playing = true;
			states.Add(cube.m_State);
			for (int frames = 0; frames < 540 && cube.m_InputMode == 3; frames++)
			{
				yield return null;
				if (states[states.Count - 1] != cube.m_State) states.Add(cube.m_State);
			}
		}

		public static string Text(List<int> states)
		{
			return String.Join(" ", states.ConvertAll(delegate(int s) { return s.ToString(); }).ToArray());
		}

		// A line of face 0's column 1 downwards, over the edge onto face 1.
		public static CCubeTile[] Column(int n)
		{
			CCubeTile[] all = {
				Board.Tile(0, 0, 1), Board.Tile(0, 1, 1), Board.Tile(0, 2, 1), Board.Tile(0, 3, 1),
				Board.Tile(1, 0, 1), Board.Tile(1, 1, 1), Board.Tile(1, 2, 1)
			};
			CCubeTile[] line = new CCubeTile[n];
			Array.Copy(all, line, n);
			return line;
		}
	}
}
