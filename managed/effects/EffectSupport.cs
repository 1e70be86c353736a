using KorvoEngine;

// What every camera effect shares: the hide flags of the objects it makes
// at run time, the device test, and materials made from a shader on first
// use. An effect never raises an error for a device it cannot run on; it
// switches itself off instead.
public static class EffectSupport
{
	// Hidden in the hierarchy, not saved, not editable.
	public const int RuntimeHideFlags = 13;

	// The API's default render-texture format.
	public const RenderTextureFormat DefaultFormat = RenderTextureFormat.Default;

	// The stored material while it lives; otherwise a new one of the
	// shader with the run-time hide flags. Null for a missing shader.
	public static Material MaterialFor(Shader shader, Material current)
	{
		if (current)
			return current;
		if (!shader)
			return null;
		Material made = new Material(shader);
		made.hideFlags = RuntimeHideFlags;
		return made;
	}

	// Destroys a live material now; a missing or dead one is left alone.
	public static void Destroy(Object made)
	{
		if (made)
			Object.DestroyImmediate(made);
	}

	// A shader that is assigned and runs on this device.
	public static bool Runs(Shader shader)
	{
		return shader && shader.isSupported;
	}
}
