using KorvoEngine;

namespace KorvoTests
{
	// A scriptable object with the handlers that unloading runs.
	public class Kept : ScriptableObject
	{
		void OnEnable() { Recorder.Log("Kept.OnEnable"); }
		void OnDisable() { Recorder.Log("Kept.OnDisable"); }
	}

	// What a script field holds on to.
	public static class Keeper
	{
		private static KorvoEngine.Object s_Held;

		public static void Hold(KorvoEngine.Object held) { s_Held = held; }
		public static void MakeKept() { s_Held = new Kept(); }
		public static void Drop() { s_Held = null; }
		public static bool HeldIsAlive() { return s_Held != null; }
	}
}
