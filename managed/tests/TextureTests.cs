using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Textures a script makes: readability, refused parameters, and
	// ReadPixels from a render texture with rectangles that reach past it.
	public class TextureTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly List<string> errors = new List<string>();

		public TextureTests()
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
			foreach (Object o in made) Object.DestroyImmediate(o);
		}

		T Made<T>(T o) where T : Object
		{
			made.Add(o);
			return o;
		}

		public void TestApplyMakingItUnreadableStopsPixelAccess()
		{
			Texture2D texture = Made(new Texture2D(4, 4, TextureFormat.ARGB32, false));
			texture.name = "scratch";
			texture.SetPixel(1, 1, Color.red);
			texture.Apply(false, false);
			Check.Equal(Color.red, texture.GetPixel(1, 1), "readable after a plain Apply");
			texture.Apply(false, true);
			string expected = "Texture 'scratch' is not readable, the texture memory can not be accessed from scripts. " +
			                  "You can make the texture readable in the Texture Import Settings.";
			Check.Equal(expected, Check.Throws<KorvoException>(() => texture.GetPixel(1, 1), "GetPixel").Message, "GetPixel");
			Check.Throws<KorvoException>(() => texture.SetPixel(0, 0, Color.blue), "SetPixel");
			Check.Throws<KorvoException>(() => texture.GetPixelBilinear(0.5F, 0.5F), "GetPixelBilinear");
			Check.Throws<KorvoException>(() => texture.Apply(), "Apply");
			Check.Equal(4, texture.width, "the texture itself is still there");
		}

		public void TestParametersTheEngineRefusesRaiseAndLeaveNoTexture()
		{
			int before = Object.FindObjectsOfType(typeof(Texture2D)).Length;
			foreach (int[] c in new int[][] {new int[] {4, 4, 99}, new int[] {4, 4, 0}, new int[] {-1, 4, 4},
			                                 new int[] {4, 20000, 4}})
			{
				string what = c[0] + "x" + c[1] + " format " + c[2];
				KorvoException e = Check.Throws<KorvoException>(
					() => Made(new Texture2D(c[0], c[1], (TextureFormat)c[2], false)), what);
				Check.Equal("Failed to create texture because of invalid parameters.", e.Message, what);
			}
			Check.Equal(before, Object.FindObjectsOfType(typeof(Texture2D)).Length, "textures after the refusals");
		}

		public void TestTheSizeOfATextureThatIsNoRenderTextureCannotBeSet()
		{
			Texture2D texture = Made(new Texture2D(4, 2));
			Check.Throws<Exception>(() => texture.widthPixels = 8, "widthPixels");
			Check.Throws<Exception>(() => texture.heightPixels = 8, "heightPixels");
			Check.Equal(4, texture.widthPixels, "width");
			Check.Equal(2, texture.heightPixels, "height");
		}

		// A 16 x 16 target cleared to green, read into a 32 x 32 texture that
		// starts out red: only what lies inside both changes.
		Texture2D ReadFromGreenTarget(Rect source, int destX, int destY)
		{
			RenderTexture target = Made(new RenderTexture(16, 16, 0));
			Texture2D texture = Made(new Texture2D(32, 32, TextureFormat.ARGB32, false));
			for (int y = 0; y < 32; ++y)
				for (int x = 0; x < 32; ++x)
					texture.SetPixel(x, y, Color.red);
			RenderTexture.active = target;
			GL.Clear(true, true, Color.green);
			texture.ReadPixels(source, destX, destY, false);
			RenderTexture.active = null;
			return texture;
		}

		static void GreenExactlyIn(Texture2D texture, int x0, int y0, int x1, int y1, string what)
		{
			for (int y = 0; y < 32; ++y)
				for (int x = 0; x < 32; ++x)
				{
					bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
					Check.Equal(inside ? Color.green : Color.red, texture.GetPixel(x, y), what + " at " + x + "," + y);
				}
		}

		public void TestReadPixelsReadsOnlyWhatLiesInsideTheTargetAndTheTexture()
		{
			// Past the target's right and top edges: the 8 x 8 that exist.
			GreenExactlyIn(ReadFromGreenTarget(new Rect(8, 8, 100, 100), 2, 3), 2, 3, 10, 11, "beyond the target");
			// Past the texture's edges: cut there.
			GreenExactlyIn(ReadFromGreenTarget(new Rect(0, 0, 16, 16), 24, 28), 24, 28, 32, 32, "beyond the texture");
			Check.Equal(0, errors.Count, "partial rectangles are no error");
		}

		public void TestReadPixelsWithNothingToReadChangesNothingAndSaysSo()
		{
			Rect[] sources = {new Rect(16, 0, 4, 4), new Rect(-20, 0, 10, 4), new Rect(float.NaN, 0, 4, 4),
			                  new Rect(0, 0, float.PositiveInfinity, 4)};
			foreach (Rect source in sources)
				GreenExactlyIn(ReadFromGreenTarget(source, 0, 0), 0, 0, 0, 0, "source " + source.x + "," + source.width);
			foreach (int[] d in new int[][] {new int[] {int.MinValue, 0}, new int[] {0, int.MaxValue},
			                                 new int[] {-32, 0}, new int[] {32, 0}})
				GreenExactlyIn(ReadFromGreenTarget(new Rect(0, 0, 16, 16), d[0], d[1]), 0, 0, 0, 0,
				               "destination " + d[0] + "," + d[1]);
			Check.Equal(8, errors.Count, "each refusal is reported");
		}
	}
}
