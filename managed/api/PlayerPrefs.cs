using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A preference the store would not take.
	public sealed class PreferencesException : Exception
	{
		public PreferencesException(string error) : base(error) {}
	}

	// The player's preferences: integers, floats and strings under text keys,
	// kept across runs. A key holds one value of one kind; a getter of another
	// kind answers its default.
	public sealed class PlayerPrefs
	{
		private const string kRefused = "Could not store the preference: the key cannot be stored.";

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool TrySetInt(string key, int value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool TrySetFloat(string key, float value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool TrySetSetString(string key, string value);

		// Raise PreferencesException when the store refuses the key.
		public static void SetIntOrRaise(string key, int value)
		{
			if (!TrySetInt(key, value))
				throw new PreferencesException(kRefused);
		}

		public static void SetFloatOrRaise(string key, float value)
		{
			if (!TrySetFloat(key, value))
				throw new PreferencesException(kRefused);
		}

		public static void SetStringOrRaise(string key, string value)
		{
			if (!TrySetSetString(key, value))
				throw new PreferencesException(kRefused);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern int GetInt(string key, int defaultValue);

		public static int GetInt(string key) { return GetInt(key, 0); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern float GetFloat(string key, float defaultValue);

		public static float GetFloat(string key) { return GetFloat(key, 0.0f); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern string GetString(string key, string defaultValue);

		public static string GetString(string key) { return GetString(key, ""); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool HasKey(string key);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void DeleteKey(string key);
	}
}
