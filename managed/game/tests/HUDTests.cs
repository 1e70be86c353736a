using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The scene's HUD driven like the turn machine drives it (AddScore,
	// AddEnergy, SpendMove, CloseTurn), without a board. Each test starts the
	// HUD from its defaults; the game manager is switched off so a game over
	// does not start a recording, and everything the game over changes
	// (pause, time scale, playing flag) is put back afterwards.
	public static class HUDFixture
	{
		public static CHUD Take(int variant)
		{
			CHUD hud = CHUD.Instance;
			CModeController.Instance.m_Variant = variant;
			CGameManager manager = CGameManager.Instance;
			manager.enabled = false;
			hud.m_Level = 1; hud.m_Round = 1; hud.m_Stage = 1;
			hud.m_Target = 5000; hud.m_StageStart = 0; hud.m_LevelStep = 5000;
			hud.m_MoveLimited = false; hud.m_Energy = CHUD.MaxEnergy; hud.m_Timed = false;
			hud.m_TimeLeft = 120F; hud.m_SecondAccumulator = 0F; hud.m_StageTime = 120F;
			hud.m_Score = 0; hud.m_TurnScore = 0; hud.m_CascadeLevel = 1;
			hud.m_Progress = 0F; hud.m_ShownProgress = 0F; hud.m_StageClearedPending = false;
			hud.m_Busy = false; hud.m_SnapshotTaken = false;
			// The backdrops stand in for the environment levels (one test loads those).
			hud.m_LowDetail = 1;
			hud.m_Stats = new CHUD.s_StageStats();
			hud.m_Stats.m_TargetTotal = 5000;
			CAchievementManager a = CAchievementManager.Instance;
			a.m_LineCounter = 0; a.m_SpecialStreak = false; a.m_EnergyStreak = false; a.m_Millionaire = false;
			return hud;
		}

		public static void Release()
		{
			CHUD hud = CHUD.Instance;
			hud.m_Timed = false;
			hud.m_Busy = false;
			hud.m_StageClearedPending = false;
			CModeController.Instance.SetPause(false);
			CModeController.Instance.m_Variant = 0;
			PutSoundBack();
			CGameManager.s_Playing = false;
			CGameManager manager = CGameManager.Instance;
			manager.m_State = 0;
			manager.NewGame();
			manager.enabled = true;
		}

		// A test that stands a probe in for the sound player keeps the
		// controller's own one here, and Release puts it back, so the tests
		// that run later still find the scene's sound player.
		static CSoundPlayer s_SavedSound;
		static bool s_SoundSwapped;

		public static void SwapSound(CSoundPlayer probe)
		{
			if (!s_SoundSwapped) { s_SavedSound = CModeController.s_SoundPlayer; s_SoundSwapped = true; }
			CModeController.s_SoundPlayer = probe;
		}

		static void PutSoundBack()
		{
			if (!s_SoundSwapped) return;
			CModeController.s_SoundPlayer = s_SavedSound;
			s_SavedSound = null;
			s_SoundSwapped = false;
		}

		// One turn that scores n points.
		public static void Turn(CHUD hud, int n)
		{
			hud.AddScore(n);
			hud.CloseTurn();
		}

		// Scores exactly the points that reach the current target.
		public static void ClearStage(CHUD hud)
		{
			Turn(hud, hud.m_Target - hud.m_Score);
		}

		public static void Zero(string key)
		{
			PlayerPrefs.SetFloatOrRaise(key, 0F);
		}

		public static float Progress(string key)
		{
			return PlayerPrefs.GetFloat(key);
		}
	}

	public class StageFlowTests : IDisposable
	{
		int gameOvers;
		int stages;

		void CountGameOver(object sender, EventArgs e) { gameOvers++; }
		void CountStage(object sender, EventArgs e) { stages++; }

		CHUD Take(int variant)
		{
			CHUD hud = HUDFixture.Take(variant);
			hud.m_GameOverEvent += CountGameOver;
			hud.m_StageEvent += CountStage;
			return hud;
		}

		public void Dispose()
		{
			CHUD.Instance.m_GameOverEvent -= CountGameOver;
			CHUD.Instance.m_StageEvent -= CountStage;
			HUDFixture.Release();
		}

		public void TestTheFirstStageClearedAtItsTargetRaisesTheLevelAndUsesItForTheNextTarget()
		{
			CHUD hud = Take(0);
			HUDFixture.Turn(hud, 4999);
			Check.Equal(1, hud.m_Level, "one point short");
			Check.Equal(0, stages, "no stage yet");
			HUDFixture.Turn(hud, 1);
			Check.Equal(1, stages, "the stage event");
			Check.Equal(2, hud.m_Level, "level 2");
			Check.Equal(2, hud.m_Stage, "stage 2");
			Check.Equal(15000, hud.m_Target, "5000 + 2 x 5000");
			Check.Equal(5000, hud.m_StageStart, "the next stage starts at the score");
			Check.True(hud.m_StageClearedPending, "the transition waits for the next frame");
		}

		// The AR game keeps its board before its camera, far from the world's
		// origin: its stage popup stands where the plain views' stands before
		// their board at the origin, in the board's frame.
		public IEnumerator TestTheStagePopupStandsBeforeTheBoardOfTheARGame()
		{
			while (CPopupManager.Instance.m_PopupPrefab == null) yield return null;
			CModeController mode = CModeController.Instance;
			GameObject saved = mode.m_Slots[2];
			GameObject board = new GameObject("Board Away");
			board.transform.position = new Vector3(3F, 100F, -1F);
			board.transform.rotation = Quaternion.Euler(0F, 90F, 0F);
			mode.m_Slots[2] = board;
			try
			{
				foreach (int variant in new int[] { 0, 4 })
				{
					CHUD hud = Take(variant);
					hud.m_Stage = 2;
					hud.OnStageCleared(null, EventArgs.Empty);
					Transform popup = CPopupManager.Instance.m_LastPopup;
					Check.True(popup != null, "variant " + variant + ": a popup");
					if (popup == null) continue;
					// Turned a quarter about y, the board's -3.8 along z is -3.8 along x.
					Vector3 want = variant == 4 ? new Vector3(-0.8F, 100F, -1F) : new Vector3(0F, 0F, -3.8F);
					Check.Near(want.x, popup.position.x, 0.001F, "variant " + variant + ": x");
					Check.Near(want.y, popup.position.y, 0.001F, "variant " + variant + ": y");
					Check.Near(want.z, popup.position.z, 0.001F, "variant " + variant + ": z");
					Object.Destroy(popup.gameObject);
				}
			}
			finally
			{
				mode.m_Slots[2] = saved;
				Object.Destroy(board);
			}
		}

		public void TestLevelNineClearedGoesBackToFive()
		{
			CHUD hud = Take(0);
			hud.m_Level = 9;
			HUDFixture.ClearStage(hud);
			Check.Equal(5, hud.m_Level, "after 9 comes 5");
		}

		public void TestTheLastStageOfRoundEightEndsTheGameShowingItInEveryVariantButThree()
		{
			Take(0);
			foreach (int variant in new int[] { 0, 1, 2, 4 })
			{
				CHUD hud = HUDFixture.Take(variant);
				gameOvers = 0;
				if (variant < 4) HUDFixture.Zero(CAchievementIds.Completions[variant]);
				hud.m_Round = 8;
				hud.m_Stage = 4;
				hud.m_Energy = 5;
				HUDFixture.ClearStage(hud);
				Check.Equal(1, gameOvers, "variant " + variant + ": the game is over");
				Check.Equal(8, hud.m_Round, "variant " + variant + ": round 8 is shown");
				Check.Equal(4, hud.m_Stage, "variant " + variant + ": stage 4 is shown");
				if (variant < 4)
					Check.Equal(1F, HUDFixture.Progress(CAchievementIds.Completions[variant]), "variant " + variant + " completed");
				HUDFixture.Release();
			}
			foreach (string key in CAchievementIds.Completions)
				if (key != CAchievementIds.CompleteEndless)
					Check.Equal(1F, HUDFixture.Progress(key), key);
		}

		public void TestVariantThreeGoesOnPastRoundNine()
		{
			CHUD hud = Take(3);
			HUDFixture.Zero(CAchievementIds.CompleteEndless);
			hud.m_Round = 8;
			HUDFixture.ClearStage(hud);
			Check.Equal(0, gameOvers, "no game over");
			Check.Equal(9, hud.m_Round, "round 9");
			Check.Equal(1, hud.m_Stage, "a round is one stage long");
			Check.Equal(3, hud.m_Level, "the level grows twice");
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.CompleteEndless), "its completion");
			HUDFixture.ClearStage(hud);
			Check.Equal(10, hud.m_Round, "round 10");
			Check.Equal(0, gameOvers, "still playing");
		}

		static int CountNamed(string name)
		{
			int n = 0;
			foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
				if (o.name == name) n++;
			return n;
		}

		// Each new round loads its environment level in the background (the
		// fixture's levels 1 ... 8 each hold "Environment" with "Room N" in it)
		// and drops the one before.
		public IEnumerator TestEachRoundLoadsItsEnvironmentLevelAndDropsTheLastOne()
		{
			// The HUD sets itself up (and joins its own stage event) at its first frame.
			yield return null;
			CHUD hud = Take(3);
			hud.m_LowDetail = 0;
			HUDFixture.ClearStage(hud);
			Check.Equal(2, hud.m_Round, "round 2");
			for (int i = 0; i < 240 && GameObject.Find("Room 2") == null; i++) yield return null;
			Check.True(GameObject.Find("Room 2") != null, "round 2 plays in level 2");
			for (int i = 0; i < 3; i++) yield return null;
			Check.True(hud.m_LevelLoad == null, "the finished load is let go");
			Check.True(hud.m_Environment != null && hud.m_Environment.name == CGameLiterals.EnvironmentName, "found");
			HUDFixture.ClearStage(hud);
			for (int i = 0; i < 240 && GameObject.Find("Room 3") == null; i++) yield return null;
			yield return null;
			Check.True(GameObject.Find("Room 3") != null, "round 3 plays in level 3");
			Check.True(GameObject.Find("Room 2") == null, "level 2's environment is gone");
			Check.Equal(1, CountNamed(CGameLiterals.EnvironmentName), "one environment in the scene");
			if (hud.m_Environment != null) Object.Destroy(hud.m_Environment);
			hud.m_Environment = null;
		}

		public void TestTheLevelWrapsAfterEachStepSoTheDoubleStepStaysWithinFiveToNine()
		{
			CHUD hud = Take(3);
			for (int start = 5; start <= 9; start++)
			{
				hud.m_Level = start;
				HUDFixture.ClearStage(hud);
				Check.True(hud.m_Level >= 5 && hud.m_Level <= 9, "from " + start + " to " + hud.m_Level);
			}
			hud.m_Level = 8;
			HUDFixture.ClearStage(hud);
			Check.Equal(5, hud.m_Level, "8 -> 9 -> 5");
			hud.m_Level = 9;
			HUDFixture.ClearStage(hud);
			Check.Equal(6, hud.m_Level, "9 -> 5 -> 6");
		}

		public void TestTheOvershootAndTargetTotals()
		{
			CHUD hud = Take(0);
			HUDFixture.Turn(hud, 6000);
			Check.Equal(10000, hud.m_Stats.m_TargetTotal, "5000 at set-up, then level 1 x 5000");
			Check.Equal(1000, hud.m_Stats.m_Overshoot, "1000 beyond the target");
			Check.Equal(16000, hud.m_Target, "5000 + 2 x 5000 + the overshoot");
			Check.Equal(6000, hud.m_StageStart, "the stage starts at the score");
			HUDFixture.Turn(hud, 10500);
			Check.Equal(20000, hud.m_Stats.m_TargetTotal, "then level 2 x 5000");
			Check.Equal(1500, hud.m_Stats.m_Overshoot, "500 more");
			Check.Equal(16500, hud.m_Stats.m_TurnScoreTotal, "every turn's points");
		}

		public void TestTheAugmentedGamesCounterStopsAtFive()
		{
			CHUD hud = Take(4);
			CAchievementManager a = CAchievementManager.Instance;
			a.m_Variant4Counter = 3;
			HUDFixture.Zero(CAchievementIds.ARGames);
			for (int game = 0; game < 3; game++)
			{
				hud.m_Round = 1;
				hud.m_Stage = 4;
				HUDFixture.ClearStage(hud);
				Check.Equal(2, hud.m_Round, "round 2 reached");
			}
			Check.Equal(5, a.m_Variant4Counter, "counted up to 5");
			Check.Equal(5, PlayerPrefs.GetInt(CGameLiterals.Variant4CounterKey), "stored");
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.ARGames), "reported as 5 / 5");
		}

		public void TestAMoveLimitedGameEndsWhenATurnLeavesNoEnergy()
		{
			CHUD hud = Take(0);
			hud.m_MoveLimited = true;
			hud.m_Energy = 1;
			hud.SpendMove();
			Check.Equal(0, gameOvers, "the turn has not ended");
			hud.CloseTurn();
			Check.Equal(1, gameOvers, "no energy at the end of the turn");
		}

		public void TestTheCascadeOfATurnGoesIntoTheStatistics()
		{
			CHUD hud = Take(0);
			hud.NextCascade();
			hud.NextCascade();
			hud.NextCascade();
			Check.Equal(4, hud.m_CascadeLevel, "three steps");
			HUDFixture.Turn(hud, 100);
			Check.Equal(3, hud.m_Stats.m_BestCascade, "the turn ends one step below");
			Check.Equal(1, hud.m_CascadeLevel, "reset");
			HUDFixture.Turn(hud, 100);
			Check.Equal(3, hud.m_Stats.m_BestCascade, "the best stays");
		}

		public void TestTheTurnsAchievements()
		{
			CHUD hud = Take(2);
			CAchievementManager a = CAchievementManager.Instance;
			foreach (string key in new string[] { CAchievementIds.Millionaire, CAchievementIds.DoubleLineTurn, CAchievementIds.SurvivalLastMove })
				HUDFixture.Zero(key);
			a.m_LineCounter = 1;
			hud.CloseTurn();
			Check.Equal(0F, HUDFixture.Progress(CAchievementIds.DoubleLineTurn), "one line special is not enough");
			a.m_LineCounter = 2;
			hud.CloseTurn();
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.DoubleLineTurn), "two in one turn");
			Check.Equal(0, a.m_LineCounter, "counted per turn");
			hud.m_MoveLimited = true;
			hud.m_Energy = 1;
			hud.m_Score = 999999;
			hud.m_Target = 2000000;
			hud.CloseTurn();
			Check.True(!a.m_Millionaire, "999999 is not above 999999");
			hud.m_Energy = 2;
			HUDFixture.ClearStage(hud);
			Check.True(a.m_Millionaire, "above 999999");
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.Millionaire), "completed");
			Check.Equal(0F, HUDFixture.Progress(CAchievementIds.SurvivalLastMove), "two energy left");
			hud.m_Energy = 1;
			HUDFixture.ClearStage(hud);
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.SurvivalLastMove), "a stage cleared with one energy left");
		}
	}

	public class HUDGaugeTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		int gameOvers;

		void CountGameOver(object sender, EventArgs e) { gameOvers++; }

		public void Dispose()
		{
			CHUD.Instance.m_GameOverEvent -= CountGameOver;
			foreach (Object o in made) Object.Destroy(o);
			HUDFixture.Release();
		}

		CHUD MoveLimited()
		{
			CHUD hud = HUDFixture.Take(0);
			hud.m_MoveLimited = true;
			hud.m_Timed = false;
			return hud;
		}

		Behaviour MusicSwitch()
		{
			GameObject o = new GameObject("Music Switch Probe");
			made.Add(o);
			CSoundPlayer sound = o.AddComponent(typeof(CSoundPlayer)) as CSoundPlayer;
			sound.m_MusicSwitch = o.AddComponent(typeof(Light)) as Behaviour;
			HUDFixture.SwapSound(sound);
			return sound.m_MusicSwitch;
		}

		public void TestEnergyStaysWithinItsGaugeAndIsNotGivenWhileTimed()
		{
			CHUD hud = MoveLimited();
			hud.AddEnergy(7);
			Check.Equal(CHUD.MaxEnergy, hud.m_Energy, "capped at 20");
			for (int i = 0; i < 25; i++) hud.SpendMove();
			Check.Equal(0, hud.m_Energy, "never below 0");
			hud.AddEnergy(3);
			Check.Equal(3, hud.m_Energy, "given back");
			hud.m_Timed = true;
			hud.AddEnergy(5);
			Check.Equal(3, hud.m_Energy, "ignored while timed");
			hud.m_MoveLimited = false;
			hud.SpendMove();
			Check.Equal(3, hud.m_Energy, "moves are free unless move-limited");
		}

		public void TestTheMusicSwitchFollowsTheEnergyAtFourteenAndFifteen()
		{
			CHUD hud = MoveLimited();
			Behaviour music = MusicSwitch();
			hud.m_Energy = 16;
			hud.SpendMove();
			Check.True(music.enabled, "15 left keeps the music");
			hud.SpendMove();
			Check.True(!music.enabled, "below 15 it switches off");
			hud.AddEnergy(0);
			Check.True(!music.enabled, "14 is not above 14");
			hud.AddEnergy(1);
			Check.True(music.enabled, "15 switches it on again");
		}

		public void TestTheEnergyBarFillsAsOneLessTheShareOfEnergy()
		{
			CHUD hud = MoveLimited();
			Material bar = hud.m_TimerBarMaterial;
			Check.True(bar != null, "the timer bar's material");
			int[] energies = { 20, 10, 0, 19 };
			// 1 - energy / 20 in floating point; a fill of 0.01 or less shows 0.011.
			float[] fills = { 0.011F, 0.5F, 1F, 1F - 19 / 20F };
			for (int i = 0; i < energies.Length; i++)
			{
				hud.m_Energy = energies[i];
				hud.UpdateEnergyBar();
				Check.Near(fills[i], hud.m_BarFill, 1e-6F, "energy " + energies[i]);
				Check.Near(fills[i], bar.GetFloat(CGameLiterals.BarFillProperty), 1e-6F, "the material, energy " + energies[i]);
			}
		}

		public IEnumerator TestTheCountdownStopsWhileBusyOrPausedAndEndsTheGameOnce()
		{
			CHUD hud = HUDFixture.Take(1);
			hud.m_GameOverEvent += CountGameOver;
			Behaviour music = MusicSwitch();
			hud.m_TimeLeft = 6.25F;
			hud.m_Timed = true;
			yield return null;
			float before = hud.m_TimeLeft;
			Check.True(before < 6.25F, "it runs");
			Check.True(!music.enabled, "60 s or less switches the music off");

			hud.m_Busy = true;
			for (int i = 0; i < 10; i++) yield return null;
			Check.Near(before, hud.m_TimeLeft, 0F, "stopped while the board is busy");
			hud.m_Busy = false;
			CModeController.s_Paused = true;
			for (int i = 0; i < 10; i++) yield return null;
			Check.Near(before, hud.m_TimeLeft, 0F, "stopped while paused");
			CModeController.s_Paused = false;

			while (hud.m_TimeLeft > 5.1F) yield return null;
			Check.Equal("5", hud.m_TimerText.Text, "a second shows above 5 s with the first prefix");
			while (hud.m_TimeLeft > 4.1F) yield return null;
			Check.Equal(CGameLiterals.TimerHurryPrefix + "4", hud.m_TimerText.Text, "from 5 s down the second prefix");
			Check.Equal(0, gameOvers, "time is left");
			for (int i = 0; i < 6 * 60 && hud.m_Timed; i++) yield return null;
			Check.True(!hud.m_Timed, "the countdown ended");
			Check.Equal(1, gameOvers, "game over once");
			for (int i = 0; i < 10; i++) yield return null;
			Check.Equal(1, gameOvers, "and only once");
			Check.Near(1F - hud.m_TimeLeft / hud.m_StageTime, hud.m_TimerBarMaterial.GetFloat(CGameLiterals.BarFillProperty), 1e-6F,
				"the timer bar shows the time spent");
		}

		public void TestASnapshotNeedsAScoreStrictlyBetween600And20000()
		{
			CHUD hud = HUDFixture.Take(0);
			foreach (int n in new int[] { 600, 20000, 5, 100000 })
			{
				for (int i = 0; i < 200; i++)
				{
					hud.AddScore(n);
					Check.True(!hud.m_SnapshotTaken, n + " never takes one");
				}
			}
			foreach (int n in new int[] { 601, 19999 })
			{
				// One draw in five takes it: 200 draws without one would mean
				// the draw never happens.
				hud.m_SnapshotTaken = false;
				int draws = 0;
				while (!hud.m_SnapshotTaken && draws < 200)
				{
					hud.AddScore(n);
					draws++;
				}
				Check.True(hud.m_SnapshotTaken, n + " takes one");
				hud.AddScore(n);
				Check.True(hud.m_SnapshotTaken, "one a round");
			}
		}
	}
}
