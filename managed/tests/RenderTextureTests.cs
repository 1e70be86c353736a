using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Render textures a script makes or takes from the temporary pool.
	public class RenderTextureTests : IDisposable
	{
		readonly List<string> errors = new List<string>();

		public RenderTextureTests()
		{
			Application.SetLogHandler(OnLog);
		}

		void OnLog(string message, string stackTrace, LogType type)
		{
			if (type == LogType.Error) errors.Add(message);
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			RenderTexture.active = null;
		}

		public void TestASizeChangeIsRefusedOnceTheTextureWasUsed()
		{
			RenderTexture texture = new RenderTexture(32, 16, 16);
			try
			{
				Check.Equal(32, texture.widthPixels, "width as made");
				Check.Equal(16, texture.height, "height as made");
				texture.widthPixels = 64;
				Check.Equal(64, texture.width, "resized before first use");
				RenderTexture.active = texture;
				RenderTexture.active = null;
				texture.widthPixels = 8;
				texture.heightPixels = 8;
				texture.depth = 24;
				texture.format = RenderTextureFormat.ARGB32;
				Check.Equal(64, texture.width, "the width after first use");
				Check.Equal(16, texture.height, "the height after first use");
				Check.Equal(4, errors.Count, "four refusals");
				Check.Equal("Resizing of render texture that is loaded not supported!", errors[0], "width refused");
				Check.Equal("Resizing of render texture that is loaded not supported!", errors[1], "height refused");
				Check.Equal("Setting depth of render texture that is loaded not supported!", errors[2], "depth refused");
				Check.Equal("Changing format of render texture that is loaded not supported!", errors[3], "format refused");
				texture.isPowerOfTwo = true;
			}
			finally
			{
				Object.DestroyImmediate(texture);
			}
		}

		// The pool keeps textures by description: a released one comes back
		// only for the same depth buffer.
		public void TestTemporaryTexturesAreKeptApartByTheirDepthBuffer()
		{
			RenderTexture deep = RenderTexture.GetTemporary(24, 24, 24);
			RenderTexture.ReleaseTemporary(deep);
			RenderTexture shallow = RenderTexture.GetTemporary(24, 24, 16);
			RenderTexture.ReleaseTemporary(shallow);
			RenderTexture none = RenderTexture.GetTemporary(24, 24);
			RenderTexture.ReleaseTemporary(none);
			Check.True(deep != null && shallow != null && none != null, "the pool gave three");
			Check.True(!ReferenceEquals(deep, shallow) && !ReferenceEquals(shallow, none) && !ReferenceEquals(deep, none),
			           "three depth buffers, three textures");
			Check.Equal(24, deep.width, "width");
			RenderTexture again = RenderTexture.GetTemporary(24, 24, 20);
			Check.Same(deep, again, "more than 16 bits is the twenty-four-bit buffer");
			RenderTexture.ReleaseTemporary(again);
			again = RenderTexture.GetTemporary(24, 24, 1, RenderTextureFormat.Default);
			Check.Same(shallow, again, "1 to 16 bits is the sixteen-bit buffer");
			RenderTexture.ReleaseTemporary(again);
			again = RenderTexture.GetTemporary(24, 24, -5);
			Check.Same(none, again, "0 or less is none");
			RenderTexture.ReleaseTemporary(again);
			Check.Equal(0, errors.Count, "no errors");
		}
	}
}
