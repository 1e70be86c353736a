using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using KorvoEngine;

namespace KorvoPlayerTests
{
	// The player tests' trace and quit request, bound by the tests themselves.
	public static class PlayerTrace
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Add(string entry);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void RequestQuit(bool quit);
	}

	// The three update passes.
	public class PhaseProbe : MonoBehaviour
	{
		void FixedUpdate() { PlayerTrace.Add("fixed-behaviours"); }
		void Update() { PlayerTrace.Add("behaviours"); }
		void LateUpdate() { PlayerTrace.Add("late-behaviours"); }
	}

	// The application and level messages, and activation around level loads.
	public class ApplicationProbe : MonoBehaviour
	{
		void OnEnable() { PlayerTrace.Add(name + ".enable"); }
		void OnDisable() { PlayerTrace.Add(name + ".disable"); }
		void OnApplicationPause(bool paused) { PlayerTrace.Add(name + ".pause " + (paused ? "true" : "false")); }
		void OnApplicationQuit() { PlayerTrace.Add(name + ".quit"); PlayerTrace.RequestQuit(false); }
		void OnLevelWasLoaded(int level) { PlayerTrace.Add(name + ".loaded " + level); }
	}

	// Asks to quit in its second update; the first one asks and takes it back.
	public class QuitProbe : MonoBehaviour
	{
		int m_Updates;
		void Update()
		{
			++m_Updates;
			PlayerTrace.Add("update " + m_Updates);
			PlayerTrace.RequestQuit(true);
			if (m_Updates == 1)
				PlayerTrace.RequestQuit(false);
		}
		void LateUpdate() { PlayerTrace.Add("late " + m_Updates); }
		void OnApplicationQuit() { PlayerTrace.Add("quit"); PlayerTrace.RequestQuit(false); }
	}

	// Says on standard error that the quit message arrived (for a
	// start-up that binds no test calls).
	public class LogProbe : MonoBehaviour
	{
		void OnApplicationQuit() { System.Console.Error.WriteLine("LogProbe.quit"); }
	}

	// Counts the runs of its game in the player preferences and says the
	// count on standard error (for the player run as a process).
	public class PrefsProbe : MonoBehaviour
	{
		void Start()
		{
			int runs = PlayerPrefs.GetInt("runs") + 1;
			PlayerPrefs.SetIntOrRaise("runs", runs);
			System.Console.Error.WriteLine("PrefsProbe.runs " + runs);
		}
	}

	// Native functions of the executable reached by platform invoke.
	public static class PlatformInvokeProbe
	{
		[DllImport("__Internal")] static extern bool _gameCenterIsGameCenterAvailable();
		[DllImport("__Internal")] static extern string _gameCenterPlayerAlias();
		[DllImport("__Internal")] static extern void _gameCenterReportScore(long score, string category);
		[DllImport("__Internal")] static extern void _twitterLogin(string username, string password);
		[DllImport("__Internal")] static extern int qcarGetBufferSize(int width, int height, int format);

		public static string Call()
		{
			_gameCenterReportScore(1234567890123L, "board");
			_twitterLogin("someone", "hunter2");
			return _gameCenterIsGameCenterAvailable() + " '" + _gameCenterPlayerAlias() + "' " +
				qcarGetBufferSize(640, 480, 2);
		}
	}
}

namespace KorvoPlayerTests
{
	// Keeps the named game object through level loads, as a script does;
	// null and destroyed objects are passed too and must be ignored.
	public static class KeepFromScript
	{
		public static void Keep(string name)
		{
			KorvoEngine.Object.DontDestroyOnLoad(KorvoEngine.GameObject.Find(name));
			KorvoEngine.Object.DontDestroyOnLoad(null);
			KorvoEngine.GameObject gone = new KorvoEngine.GameObject("gone");
			KorvoEngine.Object.DestroyImmediate(gone);
			KorvoEngine.Object.DontDestroyOnLoad(gone);
		}
	}
}

namespace KorvoPlayerTests
{
	// A log handler that throws for every entry.
	public static class ThrowingLogHandler
	{
		public static void Install()
		{
			KorvoEngine.Application.SetLogHandler(delegate(string condition, string stackTrace, KorvoEngine.LogType type)
			{
				throw new System.InvalidOperationException("handler failed on " + condition);
			});
		}
	}
}
