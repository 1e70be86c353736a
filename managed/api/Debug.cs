using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KorvoEngine
{
	public sealed class Debug
	{
		// Level 0 log, 1 warning, anything else error.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_Log(int level, string msg, Object obj);

		public static void ReportInfo(object message)
		{
			Internal_Log(0, message != null ? message.ToString() : "Null", null);
		}

		public static void ReportWarning(object message)
		{
			Internal_Log(1, message.ToString(), null);
		}

		public static void ReportError(object message)
		{
			Internal_Log(2, message.ToString(), null);
		}
	}

	// The class library's console output, redirected to the engine's console.
	public sealed class KorvoLogWriter : TextWriter
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void WriteStringToKorvoLog(string s);

		public static void Install()
		{
			Console.SetOut(new KorvoLogWriter());
		}

		public override Encoding Encoding
		{
			get { return Encoding.UTF8; }
		}

		public override void Write(char value)
		{
			WriteStringToKorvoLog(value.ToString());
		}

		public override void Write(string s)
		{
			WriteStringToKorvoLog(s);
		}
	}

	// Makes the engine log the class library's console output.
	public static class LogWriterInitializer
	{
		public static void Init()
		{
			KorvoLogWriter.Install();
		}
	}
}
