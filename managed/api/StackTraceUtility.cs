using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KorvoEngine
{
	// Turns exceptions and stacks into the engine's trace text: one frame a
	// line, "Class:Method(Params) (at file:line)". The engine reads the first
	// "(at " location of a trace for the file and line of a log entry.
	public static class StackTraceUtility
	{
		private static string projectFolder = "";

		private const string kNewline = "\n";
		private const string kCausedBy = "Rethrow as ";
		private const string kMessageSeparator = ": ";
		private const string kLocationOpen = " (at ";
		private const string kClose = ")";
		private const string kMethodSeparator = ":";
		private const string kNamespaceDot = ".";
		private const string kParameterOpen = "(";
		private const string kParameterComma = ", ";

		// Texts of the class library's own trace lines.
		private const string kSkipPrefix = "at (wrapper managed-to-native)";  // A
		private const string kStopPrefix = "--- End of inner exception";  // B
		private const string kHiddenFrameCut = " (";  // C
		private const string kSkipNativeToManaged = "(wrapper native-to-managed)";  // D
		private const string kSkipRuntimeInvoke = "(wrapper runtime-invoke)";  // E
		private const string kSkipDelegateInvoke = "(wrapper delegate-invoke)";  // F
		private const string kSkipReflectionPrefix = "System.Reflection.";  // G
		private const string kILOffsetEnd = "]";  // H
		private const string kFramePrefix = "at ";  // I
		private const string kILOffsetStart = "[0x";  // J
		private const string kUnknownFile = "<filename unknown>";  // K
		private const string kFileMarker = "  in ";  // L

		private static readonly string[] kHiddenFramePrefixes = {
			"KorvoEngine.Debug:Report",
			"KorvoEngine.MonoBehaviour:PrintToLog",
			"KorvoEngine.StackTraceUtility:",
			"KorvoEngine.SetupCoroutine:",
			"System.Reflection.MonoMethod:",
			"System.Reflection.MethodBase:",
		};

		internal static void SetProjectFolder(string folder)
		{
			projectFolder = folder;
		}

		public static string ExtractStackTrace()
		{
			return FormatStackTrace(new StackTrace(1, true));
		}

		public static string ExceptionToText(Exception exception)
		{
			string message, trace;
			ExtractStringFromExceptionInternal(exception, out message, out trace);
			return message + kNewline + trace;
		}

		internal static bool HasHiddenFramePrefix(object text)
		{
			string s = (string)text;
			foreach (string prefix in kHiddenFramePrefixes)
				if (s.StartsWith(prefix, StringComparison.Ordinal))
					return true;
			return false;
		}

		internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
		{
			Exception exception = exceptionObject as Exception;
			if (exception == null)
				throw new ArgumentException("ExtractStringFromExceptionInternal called with null or a non-exception");
			StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
			message = "";
			string trace = "";
			while (exception != null)
			{
				if (trace.Length == 0)
					trace = exception.StackTrace;
				else
					trace = exception.StackTrace + kNewline + trace;
				string name = exception.GetType().Name;
				string text = exception.Message == null ? "" : exception.Message.Trim();
				if (text.Length != 0)
					name = name + kMessageSeparator + text;
				message = name;
				if (exception.InnerException != null)
					trace = kCausedBy + name + kNewline + trace;
				exception = exception.InnerException;
			}
			builder.Append(trace + kNewline);
			builder.Append(FormatStackTrace(new StackTrace(1, true)));
			stackTrace = builder.ToString();
		}

		internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
		{
			if (oldString == null)
				return String.Empty;
			string[] lines = oldString.Split('\n');
			StringBuilder builder = new StringBuilder(oldString.Length);
			for (int i = 0; i < lines.Length; i++)
				lines[i] = lines[i].Trim();
			for (int i = 0; i < lines.Length; i++)
			{
				string line = lines[i];
				if (line.Length == 0 || line[0] == '\n' || line.StartsWith(kSkipPrefix, StringComparison.Ordinal))
					continue;
				if (stripEngineInternalInformation && line.StartsWith(kStopPrefix, StringComparison.Ordinal))
					break;
				if (stripEngineInternalInformation && i < lines.Length - 1 && HasHiddenFramePrefix(line))
				{
					if (HasHiddenFramePrefix(lines[i + 1]))
						continue;
					int cut = line.IndexOf(kHiddenFrameCut, StringComparison.Ordinal);
					if (cut != -1)
						line = line.Substring(0, cut);
				}
				if (line.IndexOf(kSkipNativeToManaged, StringComparison.Ordinal) != -1 ||
				    line.IndexOf(kSkipRuntimeInvoke, StringComparison.Ordinal) != -1 ||
				    line.IndexOf(kSkipDelegateInvoke, StringComparison.Ordinal) != -1)
					continue;
				if (stripEngineInternalInformation && line.StartsWith(kSkipReflectionPrefix, StringComparison.Ordinal) &&
				    line.EndsWith(kILOffsetEnd, StringComparison.Ordinal))
					continue;
				if (line.StartsWith(kFramePrefix, StringComparison.Ordinal))
					line = line.Remove(0, 3);
				int start = line.IndexOf(kILOffsetStart, StringComparison.Ordinal);
				int end = start == -1 ? -1 : line.IndexOf(kILOffsetEnd, start, StringComparison.Ordinal);
				if (start != -1 && end != -1)
					line = line.Remove(start, end - start + 1);
				line = line.Replace(kUnknownFile, "");
				if (projectFolder.Length != 0)
					line = line.Replace(projectFolder, "");
				line = line.Replace('\\', '/');
				int marker = line.LastIndexOf(kFileMarker, StringComparison.Ordinal);
				if (marker != -1)
				{
					line = line.Remove(marker, 5);
					line = line.Insert(marker, kLocationOpen);
					line = line + kClose;
				}
				builder.Append(line + kNewline);
			}
			return builder.ToString();
		}

		internal static string FormatStackTrace(StackTrace stackTrace)
		{
			StringBuilder builder = new StringBuilder(255);
			for (int i = 0; i < stackTrace.FrameCount; i++)
			{
				StackFrame frame = stackTrace.GetFrame(i);
				MethodBase method = frame.GetMethod();
				if (method == null)
					continue;
				Type type = method.DeclaringType;
				if (type == null)
					continue;
				string ns = type.Namespace;
				if (ns != null && ns.Length != 0)
				{
					builder.Append(ns);
					builder.Append(kNamespaceDot);
				}
				builder.Append(type.Name);
				builder.Append(kMethodSeparator);
				builder.Append(method.Name);
				builder.Append(kParameterOpen);
				ParameterInfo[] parameters = method.GetParameters();
				for (int p = 0; p < parameters.Length; p++)
				{
					if (p != 0)
						builder.Append(kParameterComma);
					builder.Append(parameters[p].ParameterType.Name);
				}
				builder.Append(kClose);
				string file = frame.GetFileName();
				if (file != null && !(type.Name == "Debug" && type.Namespace == "KorvoEngine"))
				{
					builder.Append(kLocationOpen);
					if (projectFolder.Length != 0 && file.StartsWith(projectFolder, StringComparison.Ordinal))
						file = file.Substring(projectFolder.Length);
					builder.Append(file);
					builder.Append(kMethodSeparator);
					builder.Append(frame.GetFileLineNumber().ToString());
					builder.Append(kClose);
				}
				builder.Append(kNewline);
			}
			return builder.ToString();
		}
	}
}
