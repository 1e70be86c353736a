using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The turns that the player's input script taps (CTest
	// KorvoGameTests.ScriptedTurns: tests/turns-input.txt over
	// tests/board-turns.txt): the presses reach the board through the
	// pointer, the camera's ray and the tiles' colliders. The game starts at
	// once; the log's turn lines must be the same in two runs.
	public class ScriptedTurnTests : IDisposable
	{
		public const string BoardFile = "board-turns.txt";

		public void Dispose()
		{
			CGameManager.s_Playing = false;
		}

		static bool Scripted
		{
			get
			{
				string board = Environment.GetEnvironmentVariable(CGameLiterals.BoardVariable);
				return board != null && board.EndsWith(BoardFile);
			}
		}

		public IEnumerator TestTurnsFromTheScriptedTaps()
		{
			while (!Board.Ready) yield return null;
			CCubeManager cube = Board.Cube;
			CHUD hud = Turns.Hud;
			if (!Scripted)
			{
				// Without the script no press comes: playing changes nothing.
				CGameManager.s_Playing = true;
				for (int i = 0; i < 30; i++) yield return null;
				Check.Equal(1, cube.m_InputMode, "no selection without a press");
				yield break;
			}
			// The board file is dealt in the frame after the set-up.
			yield return null;
			yield return null;
			foreach (CCubeTile t in Board.All) Check.True(!CCubeManager.HasMatch(t), Board.Name(t) + ": no starting match");
			hud.m_Timed = false;
			hud.m_MoveLimited = true;
			hud.m_Energy = 10;
			// A game's start: the controller in game mode, the effect clips loaded.
			CModeController.Instance.m_GameMode = 2;
			Check.True(CModeController.s_SoundPlayer != null, "the scene's sound player");
			CModeController.s_SoundPlayer.PrepareGameSounds(2);
			CGameManager.s_Playing = true;
			Camera camera = CModeController.s_MainCamera;
			foreach (CCubeTile t in new CCubeTile[] { Board.Tile(0, 1, 1), Board.Tile(0, 1, 2), Board.Tile(0, 3, 0), Board.Tile(0, 3, 3) })
			{
				Vector3 p = camera.WorldToScreenPoint(t.transform.position);
				Debug.ReportInfo("Tile " + Board.Name(t) + " on the screen at " + p.x + ", " + (camera.pixelHeight - p.y) + " from the top left");
			}
			// The first turn: two taps at frames 60 and 70, followed frame by
			// frame until it starts, then every half second until it ends.
			int selected = 0;
			int mode = cube.m_InputMode;
			for (int frames = 0; frames < 200 && cube.m_InputMode != 3; frames++)
			{
				yield return null;
				if (cube.m_InputMode == 2 && mode != 2) selected++;
				mode = cube.m_InputMode;
			}
			Check.Equal(1, selected, "the first tap selected a tile");
			Check.Equal(3, cube.m_InputMode, "the second tap started a turn");
			for (int waits = 0; waits < 60 && cube.m_InputMode == 3; waits++) yield return new WaitForSeconds(0.5F);
			Check.Equal(1, cube.m_InputMode, "the turn ended");
			Check.True(hud.m_Score >= 900, "the planted swap's two lines scored: " + hud.m_Score);
			// The later taps (a deselection, another swap) are over by frame 2400.
			while (Time.frameCount < 2400) yield return new WaitForSeconds(1F);
			Check.Equal(1, cube.m_InputMode, "every turn ended");
		}
	}
}
