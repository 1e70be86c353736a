using KorvoEngine;

// The instance lookup of the game's scene singletons: the cached component
// while it lives, else the first one found in the scene, else an error.
public static class CSceneLookup
{
	public static T Find<T>(ref T cached, string missing) where T : KorvoEngine.Object
	{
		// The engine's equality: a destroyed component compares equal to null.
		if (cached == null)
			cached = KorvoEngine.Object.FindFirstObjectOfType(typeof(T)) as T;
		if (cached == null)
			Debug.ReportError(missing);
		return cached;
	}
}
