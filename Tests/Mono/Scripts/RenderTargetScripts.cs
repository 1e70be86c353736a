using System;
using KorvoEngine;

namespace KorvoTests
{
	// Render textures, lightmaps and texture reads as scripts make them; the
	// test looks at the native objects.
	public static class RenderTargetChecks
	{
		public static RenderTexture New(int width, int height, int depth)
		{
			return new RenderTexture(width, height, depth);
		}

		public static RenderTexture Temporary(int width, int height, int depth)
		{
			return RenderTexture.GetTemporary(width, height, depth);
		}

		public static void Release(RenderTexture texture)
		{
			RenderTexture.ReleaseTemporary(texture);
		}

		public static Texture2D NewTexture()
		{
			return new Texture2D(2, 2, TextureFormat.ARGB32, false);
		}

		// Entries (a, b), (null, a), (b, a destroyed texture).
		public static bool SetLightmaps(Texture2D a, Texture2D b)
		{
			Texture2D gone = NewTexture();
			DestroyNow(gone);
			LightmapData first = new LightmapData();
			first.lightmap = a;
			first.indirectLightmap = b;
			LightmapData second = new LightmapData();
			second.indirectLightmap = a;
			LightmapData third = new LightmapData();
			third.lightmap = b;
			third.indirectLightmap = gone;
			LightmapSettings.lightmaps = new LightmapData[] {first, second, third};
			return true;
		}

		static void DestroyNow(KorvoEngine.Object o)
		{
			KorvoEngine.Object.DestroyImmediate(o);
		}

		// The exception's class and message, or "read".
		public static string Read(Texture2D texture)
		{
			try
			{
				texture.GetPixel(0, 0);
				return "read";
			}
			catch (Exception e)
			{
				return e.GetType().FullName + ": " + e.Message;
			}
		}
	}
}
