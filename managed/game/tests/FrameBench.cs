using System;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The game's scripts of a frame of play that Benchmarks/game_frame_bench.cpp
	// times: the board, its tiles, the HUD, the tilt camera and the cube's
	// rotator, all switched on or all off around the same frame. Not a test
	// class: the runner never calls it.
	public static class FrameBench
	{
		static readonly List<Behaviour> s_Scripts = new List<Behaviour>();

		public static bool Ready()
		{
			return Board.Ready && CHUD.Instance != null && CModeController.s_MainCamera != null;
		}

		// Adds the camera and rotation scripts the play screen has, and starts play.
		public static int Prepare()
		{
			s_Scripts.Clear();
			Camera main = CModeController.s_MainCamera;
			CTiltCamera tilt = main.GetComponent(typeof(CTiltCamera)) as CTiltCamera;
			if (tilt == null) tilt = main.gameObject.AddComponent(typeof(CTiltCamera)) as CTiltCamera;
			GameObject cube = Board.Cube.gameObject;
			CCubeRotator rotator = cube.GetComponent(typeof(CCubeRotator)) as CCubeRotator;
			if (rotator == null) rotator = cube.AddComponent(typeof(CCubeRotator)) as CCubeRotator;
			s_Scripts.Add(Board.Cube);
			foreach (CCubeTile t in Board.All) s_Scripts.Add(t);
			s_Scripts.Add(CHUD.Instance);
			s_Scripts.Add(tilt);
			s_Scripts.Add(rotator);
			CGameManager.s_Playing = true;
			return s_Scripts.Count;
		}

		public static int Switch(bool on)
		{
			foreach (Behaviour b in s_Scripts)
				if (b != null) b.enabled = on;
			return s_Scripts.Count;
		}
	}
}
