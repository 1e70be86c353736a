using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The scene's controller stands still between tests; a test that lets
	// its screen flow run puts back the state, the screen, the camera and
	// the music fades.
	public class FlowGuard : IDisposable
	{
		readonly CModeController mode = CModeController.Instance;
		readonly int state = CModeController.s_State;
		readonly int screen, variant;
		readonly Vector3 position;
		readonly Quaternion rotation;
		public readonly List<string> log = new List<string>();

		public FlowGuard()
		{
			screen = mode.m_Screen;
			variant = mode.m_Variant;
			Transform t = CModeController.s_MainCamera.transform;
			position = t.position;
			rotation = t.rotation;
			Application.SetLogHandler(delegate(string text, string stack, LogType type) { log.Add(text); });
		}

		public bool Logged(string part)
		{
			foreach (string line in log)
				if (line.Contains(part)) return true;
			return false;
		}

		// The environment levels a leave loads arrive a frame later: a test
		// that requested a screen waits for them before it ends.
		public IEnumerator Settle()
		{
			yield return null;
			yield return null;
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			// The scene keeps none of the environments the flow loaded.
			for (GameObject e = GameObject.Find(CGameLiterals.EnvironmentName); e != null; e = GameObject.Find(CGameLiterals.EnvironmentName))
				Object.DestroyImmediate(e);
			CModeController.s_State = state;
			mode.m_Screen = screen;
			mode.m_Variant = variant;
			mode.SetPause(false);
			Transform t = CModeController.s_MainCamera.transform;
			t.position = position;
			t.rotation = rotation;
			CModeController.s_MainCamera.ResetProjectionMatrix();
			CSoundPlayer sound = CSoundPlayer.Instance;
			if (sound != null)
			{
				sound.m_FadeToGame = false;
				sound.m_FadeToMenu = false;
			}
			CGameManager.s_Playing = false;
		}
	}

	public class ControllerTests : IDisposable
	{
		FlowGuard guard;

		public void Dispose()
		{
			if (guard != null) guard.Dispose();
		}

		public IEnumerator TestPauseAndResumeSetTheTimeScale()
		{
			yield return null;
			guard = new FlowGuard();
			CModeController mode = CModeController.Instance;
			mode.SetPause(true);
			Check.True(mode.IsPaused() && CModeController.s_Paused, "paused");
			Check.Equal(0F, Time.timeScale, "time stands");
			mode.SetPause(false);
			Check.True(!mode.IsPaused(), "running");
			Check.Equal(1F, Time.timeScale, "time runs");
			mode.SetPause(true);
			mode.Resume();
			Check.True(!mode.IsPaused(), "resumed");
			Check.Equal(1F, Time.timeScale, "time runs again");
		}

		public void TestMusicAndEnvironmentOfEachKind()
		{
			int[] tracks = { 0, 2, 3, 4, 0 };
			for (int v = 0; v < tracks.Length; ++v)
				Check.Equal(tracks[v], CModeController.MusicTrack(v), "variant " + v + "'s track");
			// variant, screen, low detail, level (-1 none)
			int[][] rows = {
				new int[] { 4, 2, 0, 9 }, new int[] { 4, 5, 0, 9 }, new int[] { 4, 0, 0, 1 }, new int[] { 4, 2, 1, -1 },
				new int[] { 0, 2, 0, 1 }, new int[] { 0, 5, 1, -1 }, new int[] { 0, 0, 1, 1 }, new int[] { 3, 2, 0, 1 },
			};
			foreach (int[] r in rows)
				Check.Equal(r[3], CModeController.EnvironmentLevel(r[0], r[1], r[2] != 0),
					"variant " + r[0] + ", screen " + r[1] + ", low detail " + r[2]);
		}

		public IEnumerator TestTheScoreGoesToTheKindsLeaderboard()
		{
			yield return null;
			guard = new FlowGuard();
			CModeController mode = CModeController.Instance;
			GameCenterBinding.authenticateLocalPlayer();
			yield return null;
			List<string> reported = new List<string>();
			List<long> values = new List<long>();
			Action<string> onReported = c => reported.Add(c);
			Action<List<GameCenterScore>> onLoaded = list => { foreach (GameCenterScore s in list) values.Add(s.value); };
			GameCenterManager.scoreReportedEvent += onReported;
			GameCenterManager.scoresLoadedEvent += onLoaded;
			try
			{
				mode.m_Variant = 3;
				mode.ReportScore(123456);
				mode.m_Variant = 7;
				mode.ReportScore(654321);
				for (int i = 0; i < 3; ++i) yield return null;
				Check.Equal(1, reported.Count, "one report: an unknown variant reports nothing");
				Check.Equal(CGameLiterals.Leaderboards[3], reported[0], "the fourth leaderboard");
				GameCenterBinding.retrieveScores(false, 2, 1, 10, CGameLiterals.Leaderboards[3]);
				for (int i = 0; i < 3; ++i) yield return null;
				Check.True(values.Contains(123456L), "the board holds 123456");
			}
			finally
			{
				GameCenterManager.scoreReportedEvent -= onReported;
				GameCenterManager.scoresLoadedEvent -= onLoaded;
			}
		}

		// Runs on each test device.
		public void TestTheNearClipByDeviceFlow()
		{
			int generation = (int)iPhoneSettings.generation;
			float near = CModeController.NearClip();
			Debug.ReportInfo("Near clip on generation " + generation + ": " + near);
			Check.Equal(generation == 7 || generation == 10 ? 5.0F : 3.0F, near, "the near clip");
		}

		// A replay: the board goes and the entry ends at the play screen at
		// once; the Wait state rebuilds the board on its first frame and
		// enters the screen after its second.
		public IEnumerator TestAReplayRebuildsTheBoardAfterTheWait()
		{
			yield return null;
			guard = new FlowGuard();
			CModeController mode = CModeController.Instance;
			mode.m_Variant = 4;
			GameObject board = new GameObject("Flow Test Board");
			mode.m_Slots[2] = board;
			mode.RequestScreen(5);
			Check.Equal(CModeController.StateWait, CModeController.s_State, "Leave and Neutral view run at once");
			Check.Equal("ScreenPlay", PlayerPrefs.GetString(CGameLiterals.LastScreenKey), "the entry ends at the play screen");
			Check.True(guard.Logged("Flow state 1, screen 5, last screen ScreenPlay"), "each state is logged with its screen and entry");
			Check.True(guard.Logged("Flow state 3, screen 5"), "the Wait state");
			guard.log.Clear();
			mode.FlowStep(0.5F);
			Check.Equal(2, mode.m_Screen, "the replay becomes the play screen");
			Check.True(guard.Logged(CGameLiterals.LoadSlotLog + "ScreenPlay"), "the board is rebuilt");
			Check.Equal(CModeController.StateWait, CModeController.s_State, "still waiting");
			guard.log.Clear();
			mode.FlowStep(0.5F);
			Check.True(guard.Logged("Flow state 4, screen 2"), "entered after a second");
			Check.True(guard.Logged("Flow state 5, screen 2"), "and playing");
			Check.True(guard.Logged(CGameLiterals.CameraPictureLog), "the AR kind's camera picture");
			Check.Equal(1F, mode.m_WaitTimer, "the timer is back at 1");
			Object.DestroyImmediate(board);
			for (IEnumerator e = guard.Settle(); e.MoveNext(); ) yield return e.Current;
		}
	}

	// The in-game buttons over the play-menu fixture.
	public class GameMenuButtonTests : IDisposable
	{
		PlayMenuFixture f;
		FlowGuard guard;
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			if (guard != null) guard.Dispose();
			if (f != null) f.Dispose();
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		IEnumerator Build(int variant)
		{
			yield return null;
			f = new PlayMenuFixture(variant);
			yield return null;
			f.menu.Init();
			guard = new FlowGuard();
		}

		public IEnumerator TestOffPositions()
		{
			for (IEnumerator e = Build(0); e.MoveNext(); ) yield return e.Current;
			Vector3[][] rows = {
				new Vector3[] { new Vector3(0F, 1F, 0F), new Vector3(0F, -3.5F, 0F) },
				new Vector3[] { new Vector3(0.2F, 1F, 0F), new Vector3(3.5F, 1F, 0F) },
				new Vector3[] { new Vector3(-0.2F, 1F, 0F), new Vector3(-3.5F, 1F, 0F) },
			};
			foreach (Vector3[] row in rows)
			{
				GameObject o = f.Make("Off Test", null, row[0]);
				o.AddComponent(typeof(UIButton));
				CGameMenuButton b = o.AddComponent(typeof(CGameMenuButton)) as CGameMenuButton;
				b.Init();
				Check.Near(row[0], b.m_HomePosition, 0F, row[0] + ": home");
				Check.Near(row[1], b.m_OffPosition, 0F, row[0] + ": off");
			}
			GameObject plain = f.Make("Off Test Plain", null, Vector3.zero);
			CGameMenuButton bare = plain.AddComponent(typeof(CGameMenuButton)) as CGameMenuButton;
			Check.Throws<InvalidCastException>(delegate { bare.Init(); }, "a button without a toolkit control");
		}

		static CGameMenuButton ButtonOf(GameObject o) { return o.GetComponent(typeof(CGameMenuButton)) as CGameMenuButton; }

		public IEnumerator TestPauseOptionsBackResume()
		{
			for (IEnumerator e = Build(0); e.MoveNext(); ) yield return e.Current;
			CGameMenuButton pause = ButtonOf(f.pause);
			f.effect.amount = 0.5F;
			pause.Tapped(0, "Pause");
			Check.True(CModeController.s_Paused && Time.timeScale == 0F, "paused");
			Check.Equal(1, f.menu.GetPageNumber(), "the pause page");
			Check.Equal(1, f.menu.m_FadeState, "fading in");
			Check.True(f.effect.enabled && f.effect.amount == 0F, "the effect on from 0");
			pause.Tapped(0, "Unknown");
			Check.Equal(1, f.menu.GetPageNumber(), "a name not on the page does nothing");
			// The toolkit steps its animations by the scaled frame time, which
			// stands while paused: the pages are walked at time scale 1.
			Time.timeScale = 1F;
			while (!f.menu.m_Ready) yield return null;
			pause.Tapped(1, "Options");
			Check.Equal(2, f.menu.GetPageNumber(), "options");
			while (!f.menu.m_Ready) yield return null;
			pause.Tapped(2, "Resume");
			Check.Equal(1, f.menu.GetPageNumber(), "options' back");
			while (!f.menu.m_Ready) yield return null;
			pause.Tapped(1, "Resume");
			Check.Equal(0, f.menu.GetPageNumber(), "resumed");
			Check.Equal(2, f.menu.m_FadeState, "fading out");
			Check.True(!CModeController.s_Paused && Time.timeScale == 1F, "running");
		}

		public IEnumerator TestLeaderboardInEachKind()
		{
			for (IEnumerator e = Build(0); e.MoveNext(); ) yield return e.Current;
			CGameMenuButton b = ButtonOf(f.pause);
			for (int v = 0; v < 5; ++v)
			{
				guard.log.Clear();
				CModeController.Instance.m_Variant = v;
				b.Tapped(1, "Leaderboard");
				yield return null;
				Check.Equal(v != 4, guard.Logged("Game Center leaderboard"), "variant " + v + " opens a leaderboard");
			}
		}

		// Quit and replay: the environment goes at once, the screen request
		// comes on a later frame.
		public IEnumerator TestQuitAndReplayRequestLater()
		{
			for (IEnumerator e = Build(0); e.MoveNext(); ) yield return e.Current;
			string[][] rows = { new string[] { "1", "Quit", "0" }, new string[] { "3", "Quit", "0" }, new string[] { "3", "Replay", "5" } };
			foreach (string[] row in rows)
			{
				for (IEnumerator e = guard.Settle(); e.MoveNext(); ) yield return e.Current;
				for (GameObject old = GameObject.Find(CGameLiterals.EnvironmentName); old != null; old = GameObject.Find(CGameLiterals.EnvironmentName))
					Object.DestroyImmediate(old);
				GameObject[] environments = { new GameObject(CGameLiterals.EnvironmentName), new GameObject(CGameLiterals.EnvironmentName) };
				made.AddRange(environments);
				CGameManager.s_Playing = true;
				f.effect.enabled = true;
				f.effect.amount = 0.7F;
				CModeController.Instance.SetPause(true);
				guard.log.Clear();
				ButtonOf(f.pause).Tapped(int.Parse(row[0]), row[1]);
				string what = "page " + row[0] + " " + row[1];
				Check.True(environments[0] == null && environments[1] == null, what + ": both environments are gone");
				Check.True(!CGameManager.s_Playing && !CModeController.s_Paused, what + ": play stops, unpaused");
				Check.True(!f.effect.enabled && f.effect.amount == 0F, what + ": the effect is off at once");
				Check.Equal(2, CModeController.s_MainCamera.clearFlags, what + ": a solid background");
				Check.True(!guard.Logged("requested"), what + ": no request in the tap's frame");
				for (int i = 0; i < 3 && !guard.Logged("requested"); ++i) yield return null;
				Check.True(guard.Logged("Screen " + row[2] + " requested"), what + ": screen " + row[2] + " on a later frame");
				CModeController.s_State = 0;
			}
			for (IEnumerator e = guard.Settle(); e.MoveNext(); ) yield return e.Current;
		}

		public IEnumerator TestSharingLogsInFirstThenPostsTheSnapshot()
		{
			for (IEnumerator e = Build(0); e.MoveNext(); ) yield return e.Current;
			CHUD hud = CHUD.Instance;
			Texture2D savedSnapshot = hud.m_Snapshot;
			int posted = 0;
			Action onPost = () => posted++;
			FacebookManager.postSucceededEvent += onPost;
			string path = Path.Combine(Application.persistentDataPath, CGameLiterals.SnapshotFile);
			try
			{
				if (File.Exists(path)) File.Delete(path);
				FacebookBinding.logout();
				yield return null;
				CGameMenuButton b = ButtonOf(f.pause);
				UIButton share = GameObject.Find("Share").GetComponent(typeof(UIButton)) as UIButton;
				b.Tapped(3, "Share");
				for (int i = 0; i < 3; ++i) yield return null;
				Check.Equal(0, posted, "logged out: nothing posted");
				Check.True(share.controlIsEnabled, "logged out: the button stays");
				Check.True(FacebookBinding.isLoggedIn(), "the share asked for the log-in");

				Texture2D shot = new Texture2D(4, 4);
				made.Add(shot);
				hud.m_Snapshot = shot;
				byte[] last = null;
				for (int round = 0; round < 2; ++round)
				{
					shot.SetPixel(1, 1, round == 0 ? new Color(1F, 0F, 0F, 1F) : new Color(0F, 0F, 1F, 1F));
					shot.Apply(false, false);
					b.Tapped(3, "Share");
					Check.True(File.Exists(path), "the snapshot written under the data path");
					byte[] png = File.ReadAllBytes(path);
					Check.Equal(0x89, (int)png[0], "a PNG");
					Check.Equal(shot.EncodeToPNG().Length, png.Length, "the whole file is the snapshot");
					if (last != null) Check.True(Convert.ToBase64String(last) != Convert.ToBase64String(png), "the second share overwrote it");
					last = png;
					for (int i = 0; i < 3; ++i) yield return null;
					Check.Equal(round + 1, posted, "posted");
					Check.True(!share.controlIsEnabled, "the share button is off");
					share.controlIsEnabled = true;
				}
			}
			finally
			{
				FacebookManager.postSucceededEvent -= onPost;
				hud.m_Snapshot = savedSnapshot;
				FacebookBinding.logout();
			}
		}
	}
}
