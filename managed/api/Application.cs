using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace KorvoEngine
{
	public enum RuntimePlatform
	{
		OSXEditor = 0,
		OSXPlayer = 1,
		WindowsPlayer = 2,
		OSXWebPlayer = 3,
		OSXDashboardPlayer = 4,
		WindowsWebPlayer = 5,
		WiiPlayer = 6,
		WindowsEditor = 7,
		IPhonePlayer = 8,
	}

	public enum NetworkReachability
	{
		NotReachable = 0,
		ReachableViaCarrierDataNetwork = 1,
		ReachableViaLocalAreaNetwork = 2,
	}

	public enum ThreadPriority
	{
		Low = 0,
		BelowNormal = 1,
		Normal = 2,
		High = 4,
	}

	public enum SystemLanguage
	{
		Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7,
		Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15,
		Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
		Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29,
		Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
		Turkish = 37, Ukrainian = 38, Vietnamese = 39, Unknown = 40,
	}

	// The running application: its levels, folders, settings, quitting, and
	// the hook through which scripts hear the engine's log.
	public sealed class Application
	{
		public delegate void LogHandler(string condition, string stackTrace, LogType type);

		private static LogHandler s_LogHandler = null;

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Quit();

		// Takes back a quit asked for in the same frame.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void CancelQuit();

		public static extern int loadedLevel
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string loadedLevelName
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// A null name selects by index, index -1 by name. Null when the level
		// cannot be loaded.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive,
			bool mustCompleteNextFrame);

		public static void LoadLevel(int index) { LoadLevelAsync(null, index, false, true); }
		public static void LoadLevel(string name) { LoadLevelAsync(name, -1, false, true); }
		public static AsyncOperation LoadLevelAsync(int index) { return LoadLevelAsync(null, index, false, false); }
		public static AsyncOperation LoadLevelAsync(string levelName) { return LoadLevelAsync(levelName, -1, false, false); }

		public static AsyncOperation LoadLevelAdditiveInBackground(int index)
		{
			return LoadLevelAsync(null, index, true, false);
		}

		public static AsyncOperation LoadLevelAdditiveInBackground(string levelName)
		{
			return LoadLevelAsync(levelName, -1, true, false);
		}

		public static void LoadLevelAdditive(int index) { LoadLevelAsync(null, index, true, true); }
		public static void LoadLevelAdditive(string name) { LoadLevelAsync(name, -1, true, true); }

		public static extern bool isLoadingLevel
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern int levelCount
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern float GetStreamProgressForLevel(int levelIndex);

		public static float GetStreamProgressForLevel(string levelName)
		{
			return GetStreamProgressForLevelByName(levelName);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern float GetStreamProgressForLevelByName(string levelName);

		public static extern int streamedBytes
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

		public static bool CanStreamedLevelBeLoaded(string levelName)
		{
			return CanStreamedLevelBeLoadedByName(levelName);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

		public static extern bool isPlaying
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern bool isEditor
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern bool isWebPlayer
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern RuntimePlatform platform
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static bool isRuntimePlayer
		{
			get { return !isEditor; }
		}

		// The file inside the Documents folder receives the next finished frame.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void CaptureScreenshot(string filename);

		public static extern bool runInBackground
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void DontDestroyOnLoad(Object mono);

		public static extern string dataPath
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string persistentDataPath
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string temporaryCachePath
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string srcValue
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string absoluteURL
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static string absoluteURLAlias
		{
			get { return absoluteURL; }
		}

		// Script text for a hosting page. This player has none: the engine
		// only logs the text.
		internal static string ObjectToScriptLiteral(object o)
		{
			if (o == null)
				return "null";
			string text = o as string;
			if (text != null)
			{
				text = text.Replace("\\", "\\\\");
				text = text.Replace("\"", "\\\"");
				text = text.Replace("\n", "\\n");
				return "\"" + text + "\"";
			}
			if (o is int || o is short || o is uint || o is ushort || o is byte)
				return o.ToString();
			if (o is float)
				return ((float)o).ToString(NumberFormatInfo.InvariantInfo);
			if (o is double)
				return ((double)o).ToString(NumberFormatInfo.InvariantInfo);
			if (o is char)
			{
				if ((char)o == '"')
					return "\"\\\"\"";
				return "\"" + o.ToString() + "\"";
			}
			IList list = o as IList;
			if (list != null)
			{
				StringBuilder builder = new StringBuilder();
				builder.Append("new Array(");
				for (int i = 0; i < list.Count; ++i)
				{
					if (i != 0)
						builder.Append(", ");
					builder.Append(ObjectToScriptLiteral(list[i]));
				}
				builder.Append(")");
				return builder.ToString();
			}
			return ObjectToScriptLiteral(o.ToString());
		}

		public static void CallHostFunction(string functionName, params object[] args)
		{
			StringBuilder builder = new StringBuilder();
			builder.Append(functionName);
			builder.Append('(');
			for (int i = 0; i < args.Length; ++i)
			{
				if (i != 0)
					builder.Append(", ");
				builder.Append(ObjectToScriptLiteral(args[i]));
			}
			builder.Append(')');
			builder.Append(';');
			Internal_ExternalCall(builder.ToString());
		}

		public static void EvaluateInHost(string script)
		{
			if (script.Length > 0 && script[script.Length - 1] != ';')
				script += ';';
			Internal_ExternalCall(script);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_ExternalCall(string script);

		public static extern string korvoVersion
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern int GetBuildKorvoVersion();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern int GetNumericKorvoVersion(string version);

		public static extern bool webSecurityEnabled
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string webSecurityHostUrl
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void OpenURL(string url);

		// Negative: no limit.
		public static extern int targetFrameRate
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern SystemLanguage systemLanguage
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static void SetLogHandler(LogHandler handler)
		{
			s_LogHandler = handler;
			SetLogCallbackDefined(handler != null, false);
		}

		// As SetLogHandler, also for entries logged on other threads.
		public static void SetThreadedLogHandler(LogHandler handler)
		{
			s_LogHandler = handler;
			SetLogCallbackDefined(handler != null, true);
		}

		// The engine calls it for each log entry while a handler is set.
		private static void CallLogCallback(string logString, string stackTrace, LogType type)
		{
			LogHandler handler = s_LogHandler;
			if (handler != null)
				handler(logString, stackTrace, type);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void SetLogCallbackDefined(bool defined, bool threaded);

		public static extern ThreadPriority backgroundLoadingPriority
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern NetworkReachability internetReachability
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// A testing aid: 0 and 2 end the process, 1 reports a fatal error.
		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void CommitSuicide(int mode);
	}
}
