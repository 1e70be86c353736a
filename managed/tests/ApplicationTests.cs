using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class ApplicationTests : IDisposable
	{
		readonly List<string> m_Logged = new List<string>();

		void Record(string condition, string stackTrace, LogType type)
		{
			m_Logged.Add(type + ": " + condition);
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
		}

		public void TestThisPlayerAnswersAsThePhonePlayer()
		{
			Check.True(!Application.isEditor && !Application.isWebPlayer && Application.isRuntimePlayer, "player kind");
			Check.Equal(RuntimePlatform.IPhonePlayer, Application.platform, "platform");
			Check.Equal("3.4.1f5", Application.korvoVersion, "version");
			Check.True(!Application.webSecurityEnabled, "web security");
			Check.Equal("", Application.webSecurityHostUrl, "web security host");
			Check.Equal(0, Application.streamedBytes, "streamed bytes");
			Check.True(Application.isPlaying, "playing");
			Check.True(Application.dataPath.EndsWith("/Data"), "data path " + Application.dataPath);
			Check.True(Application.persistentDataPath.Length > 0 && System.IO.Directory.Exists(Application.persistentDataPath),
				"documents folder made");
			Check.Equal(0x0341, Application.GetNumericKorvoVersion("3.4.1f5") >> 16, "numeric version 3.4.1");
			Check.Equal(0x4000, Application.GetNumericKorvoVersion("2.6.0a1") & 0xF000, "release a");
		}

		public void TestLevelQueriesFollowTheBuildSettings()
		{
			Check.Equal(1, Application.levelCount, "levels");
			Check.Equal(0, Application.loadedLevel, "loaded level");
			Check.Equal("EngineTests", Application.loadedLevelName, "loaded level name");
			Check.True(Application.CanStreamedLevelBeLoaded(0), "level 0");
			Check.True(!Application.CanStreamedLevelBeLoaded(Application.levelCount), "the level count");
			Check.True(!Application.CanStreamedLevelBeLoaded(-1), "-1");
			Check.True(Application.CanStreamedLevelBeLoaded("EngineTests"), "by name");
			Check.True(!Application.CanStreamedLevelBeLoaded("No Such Level"), "unknown name");
			Check.Equal(1.0f, Application.GetStreamProgressForLevel(0), "progress of level 0");
			Check.Equal(0.0f, Application.GetStreamProgressForLevel(-1), "progress of -1");
			Check.Equal(1.0f, Application.GetStreamProgressForLevel("anything at all"), "progress by name");
			Check.True(!Application.isLoadingLevel, "loading");
		}

		// The player's report shows what each overload asked for: a name with
		// index -1, or an index without name.
		public void TestALevelThatIsNotBuiltLoadsNothing()
		{
			Application.SetLogHandler(Record);
			Check.Same(null, Application.LoadLevelAsync("No Such Level"), "by name");
			Check.Same(null, Application.LoadLevelAdditiveInBackground(5), "by index");
			Application.LoadLevel("Nowhere");
			Application.LoadLevelAdditive(7);
			Application.SetLogHandler(null);
			Check.True(!Application.isLoadingLevel, "nothing queued");
			string[] expected = { "'No Such Level' (-1)", "'' (5)", "'Nowhere' (-1)", "'' (7)" };
			Check.Equal(expected.Length, m_Logged.Count, "reports");
			for (int i = 0; i < expected.Length; ++i)
				Check.True(m_Logged[i].StartsWith("Error: Level " + expected[i] + " couldn't be loaded"), m_Logged[i]);
		}

		public IEnumerator TestQuitTakenBackInTheSameFrameLeavesThePlayerRunning()
		{
			int frame = Time.frameCount;
			Application.Quit();
			Application.CancelQuit();
			yield return null;
			yield return null;
			Check.True(Time.frameCount >= frame + 2, "still running");
		}

		public void TestSettingsReadBackAsStored()
		{
			int rate = Application.targetFrameRate;
			Application.targetFrameRate = 45;
			Check.Equal(45, Application.targetFrameRate, "target frame rate");
			Application.targetFrameRate = rate;
			ThreadPriority priority = Application.backgroundLoadingPriority;
			Application.backgroundLoadingPriority = ThreadPriority.Low;
			Check.Equal(ThreadPriority.Low, Application.backgroundLoadingPriority, "loading priority");
			Application.backgroundLoadingPriority = priority;
			bool background = Application.runInBackground;
			Application.runInBackground = !background;
			Check.Equal(!background, Application.runInBackground, "run in background");
			Application.runInBackground = background;
			Check.True((int)Application.systemLanguage >= 0 && (int)Application.systemLanguage <= 40, "language");
			Check.True(Application.internetReachability != NetworkReachability.ReachableViaCarrierDataNetwork, "no carrier here");
		}

		// Calls for a hosting page are only logged: what the log handler hears
		// shows the script text.
		public void TestHostCallsAreLoggedAsScriptText()
		{
			Application.SetLogHandler(Record);
			Application.CallHostFunction("f");
			// Numbers are written for the page, whatever the device's culture.
			System.Globalization.CultureInfo culture = System.Threading.Thread.CurrentThread.CurrentCulture;
			System.Threading.Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
			try
			{
				Application.CallHostFunction("g", 1, "say \"hi\"\\\n", 2.5f, 'c', '"', null, new int[] { 1, 2 }, (short)-3, 0.25);
			}
			finally
			{
				System.Threading.Thread.CurrentThread.CurrentCulture = culture;
			}
			Application.EvaluateInHost("");
			Application.EvaluateInHost("a()");
			Application.EvaluateInHost("b();");
			Application.SetLogHandler(null);
			Application.EvaluateInHost("unheard()");
			Check.Equal(5, m_Logged.Count, "entries heard");
			Check.Equal("Log: External Call: f();", m_Logged[0], "no arguments");
			Check.Equal("Log: External Call: g(1, \"say \\\"hi\\\"\\\\\\n\", 2.5, \"c\", \"\\\"\", null, new Array(1, 2), -3, 0.25);",
				m_Logged[1], "arguments");
			Check.Equal("Log: External Call: ", m_Logged[2], "empty script");
			Check.Equal("Log: External Call: a();", m_Logged[3], "semicolon added");
			Check.Equal("Log: External Call: b();", m_Logged[4], "semicolon kept");
		}

		static void Throw(string condition, string stackTrace, LogType type)
		{
			throw new InvalidOperationException("the handler failed on " + condition);
		}

		// The log takes no entries while it calls the handler: the exception
		// is logged in the next frame.
		public IEnumerator TestAnExceptionOfTheLogHandlerIsLoggedAfterwards()
		{
			Application.SetLogHandler(Throw);
			Debug.ReportInfo("trigger");
			Application.SetLogHandler(Record);
			Check.Equal(0, m_Logged.Count, "nothing logged at once");
			yield return null;
			yield return null;
			Application.SetLogHandler(null);
			Check.True(m_Logged.Contains("Exception: InvalidOperationException: the handler failed on trigger"),
				"logged: " + String.Join(" | ", m_Logged.ToArray()));
		}

		public void TestTheLogHandlerHearsScriptLogsWithTheirTypes()
		{
			Application.SetLogHandler(Record);
			Debug.ReportInfo("info");
			Debug.ReportWarning("warning");
			Debug.ReportError("error");
			Application.SetLogHandler(null);
			Check.Equal(3, m_Logged.Count, "entries");
			Check.Equal("Log: info", m_Logged[0], "info");
			Check.Equal("Warning: warning", m_Logged[1], "warning");
			Check.Equal("Error: error", m_Logged[2], "error");
		}
	}
}
