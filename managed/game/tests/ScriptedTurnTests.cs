using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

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
			// The swap gives each tile the other's colour, and each line's
			// score popup wears its anchor's.
			int[] lineColours = { Board.Tile(0, 1, 2).m_Colour, Board.Tile(0, 1, 1).m_Colour };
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
			yield return cube.RunCoroutine(ScorePopupsAreDrawn(lineColours));
			for (int waits = 0; waits < 60 && cube.m_InputMode == 3; waits++) yield return new WaitForSeconds(0.5F);
			Check.Equal(1, cube.m_InputMode, "the turn ended");
			Check.True(hud.m_Score >= 900, "the planted swap's two lines scored: " + hud.m_Score);
			// The later taps (a deselection, another swap) are over by frame 2400.
			while (Time.frameCount < 2400) yield return new WaitForSeconds(1F);
			Check.Equal(1, cube.m_InputMode, "every turn ended");
		}

		static List<CPopupText> GrownScorePopups()
		{
			List<CPopupText> found = new List<CPopupText>();
			Material[] text = CColorManager.Instance.TextMaterials;
			foreach (Object o in Object.FindObjectsOfType(typeof(CPopupText)))
			{
				CPopupText p = o as CPopupText;
				if (p.transform.localScale.x >= 0.95F && p.renderer != null && Array.IndexOf(text, p.renderer.sharedMaterial) >= 0)
					found.Add(p);
			}
			return found;
		}

		static Texture2D ReadFrame(Camera camera)
		{
			Texture2D frame = new Texture2D((int)camera.pixelWidth, (int)camera.pixelHeight, TextureFormat.RGB24, false);
			frame.ReadPixels(new Rect(0, 0, camera.pixelWidth, camera.pixelHeight), 0, 0);
			return frame;
		}

		static bool Near(Color a, Color b)
		{
			const float tolerance = 3F / 255F;
			return Math.Abs(a.r - b.r) <= tolerance && Math.Abs(a.g - b.g) <= tolerance && Math.Abs(a.b - b.b) <= tolerance;
		}

		// The two lines' score popups, grown, are drawn over the cube in
		// their anchors' text colours: inside each one's glyph quads on the
		// screen, enough pixels show its colour that do not show it in the
		// next frame with the popups' renderers off.
		static IEnumerator ScorePopupsAreDrawn(int[] lineColours)
		{
			List<CPopupText> popups = GrownScorePopups();
			for (int frames = 0; frames < 200 && popups.Count < 2; frames++)
			{
				yield return null;
				popups = GrownScorePopups();
			}
			Check.Equal(2, popups.Count, "two grown score popups");
			Camera camera = CModeController.s_MainCamera;
			yield return new WaitForEndOfFrame();
			Texture2D shown = ReadFrame(camera);
			foreach (CPopupText p in popups) p.renderer.enabled = false;
			yield return new WaitForEndOfFrame();
			Texture2D hidden = ReadFrame(camera);
			foreach (CPopupText p in popups) if (p != null) p.renderer.enabled = true;

			Material[] text = CColorManager.Instance.TextMaterials;
			List<int> colours = new List<int>();
			foreach (CPopupText p in popups)
			{
				int colour = Array.IndexOf(text, p.renderer.sharedMaterial);
				colours.Add(colour);
				Color ink = text[colour].GetColor("_Color");
				Rect local = (p.GetComponent(typeof(UISpriteText)) as UISpriteText).TextBounds;
				Vector3 a = camera.WorldToScreenPoint(p.transform.TransformPoint(new Vector3(local.xMin, local.yMin, 0F)));
				Vector3 b = camera.WorldToScreenPoint(p.transform.TransformPoint(new Vector3(local.xMax, local.yMax, 0F)));
				int drawn = 0;
				for (int y = (int)Math.Min(a.y, b.y); y <= (int)Math.Max(a.y, b.y); y++)
					for (int x = (int)Math.Min(a.x, b.x); x <= (int)Math.Max(a.x, b.x); x++)
						if (Near(shown.GetPixel(x, y), ink) && !Near(hidden.GetPixel(x, y), ink)) drawn++;
				Debug.ReportInfo("Score popup of colour " + colour + ": " + drawn + " pixels of its text colour");
				Check.True(drawn >= 30, "the score popup of colour " + colour + " is drawn: " + drawn + " pixels");
			}
			Object.Destroy(shown);
			Object.Destroy(hidden);
			colours.Sort();
			Array.Sort(lineColours);
			Check.Equal(lineColours[0] + " " + lineColours[1], colours[0] + " " + colours[1], "the popups wear the lines' colours");
		}
	}
}
