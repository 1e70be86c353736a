using System;
using System.Runtime.CompilerServices;

namespace KorvoTests
{
	// An internal call that the test registers itself, to see what a C++
	// exception thrown inside an internal call becomes for the script.
	public static class NativeFailure
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		static extern int Fail(int kind);

		// The exception's class and message, or "returned N".
		public static string Call(int kind)
		{
			try
			{
				return "returned " + Fail(kind);
			}
			catch (Exception e)
			{
				return e.GetType().FullName + ": " + e.Message;
			}
		}
	}
}

namespace KorvoTests
{
	// An internal call that the test registers itself: engine memory
	// allocated under a managed call, which leak checking must still see.
	public static class EngineAllocation
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		static extern void Allocate();

		public static void Make()
		{
			Allocate();
		}
	}
}
