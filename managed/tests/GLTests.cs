using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Immediate-mode drawing into a render texture, read back with
	// ReadPixels and checked against colours worked out here: a pass with a
	// constant colour and no blending writes that colour, quantised to 8 bits
	// (by rounding or truncation: within one step).
	public class GLTests : IDisposable
	{
		const string FlatShader =
			"Shader \"Tests/GLFlat\" {\n" +
			"  Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
			"  SubShader { Pass { Cull Off ZTest Always Color [_Color] } }\n" +
			"}\n";

		const int Size = 16;
		const float Step = 1.5F / 255F;
		static readonly Color Background = new Color(0.2F, 0.4F, 0.6F, 1F);
		static readonly Color QuadColour = new Color(1F, 0.5F, 0.25F, 1F);

		readonly Material material = new Material(FlatShader);
		readonly RenderTexture target = new RenderTexture(Size, Size, 0);
		readonly Texture2D pixels = new Texture2D(Size, Size, TextureFormat.ARGB32, false);

		public GLTests()
		{
			// Eight bits a channel, whatever the device's default target is.
			target.format = RenderTextureFormat.ARGB32;
		}

		public void Dispose()
		{
			RenderTexture.active = null;
			Shader shader = material.shader;
			Object.DestroyImmediate(material);
			if (shader != null) Object.DestroyImmediate(shader);
			Object.DestroyImmediate(target);
			Object.DestroyImmediate(pixels);
		}

		static float Quantised(float c)
		{
			return (float)Math.Round(c * 255.0) / 255F;
		}

		static void Quad(float x0, float y0, float x1, float y1)
		{
			GL.Begin(7);
			GL.Vertex3(x0, y0, 0);
			GL.Vertex3(x1, y0, 0);
			GL.Vertex3(x1, y1, 0);
			GL.Vertex3(x0, y1, 0);
			GL.End();
		}

		// Clears the target, lets draw() draw with the flat pass and reads the
		// whole target into the texture.
		void Render(Action draw)
		{
			RenderTexture.active = target;
			GL.Viewport(new Rect(0, 0, Size, Size));
			GL.Clear(true, true, Background);
			material.SetColor("_Color", QuadColour);
			Check.True(material.SetPass(0), "SetPass");
			draw();
			pixels.ReadPixels(new Rect(0, 0, Size, Size), 0, 0, false);
			RenderTexture.active = null;
		}

		// Every pixel whose centre lies in (x0, y0)-(x1, y1) of the unit square
		// has the quad's colour, every other one the background.
		void CheckQuadAt(float x0, float y0, float x1, float y1, string what)
		{
			for (int y = 0; y < Size; ++y)
			{
				for (int x = 0; x < Size; ++x)
				{
					float cx = (x + 0.5F) / Size, cy = (y + 0.5F) / Size;
					bool inside = cx > x0 && cx < x1 && cy > y0 && cy < y1;
					Color expected = inside ? QuadColour : Background;
					Color got = pixels.GetPixel(x, y);
					string where = what + " at " + x + "," + y;
					Check.Near(Quantised(expected.r), got.r, Step, where + " red");
					Check.Near(Quantised(expected.g), got.g, Step, where + " green");
					Check.Near(Quantised(expected.b), got.b, Step, where + " blue");
				}
			}
		}

		public void TestAQuadDrawnThroughGLIsReadBackInItsColours()
		{
			Render(() =>
			{
				GL.PushMatrix();
				GL.LoadOrtho();
				Quad(0.25F, 0.25F, 0.75F, 0.5F);
				GL.PopMatrix();
			});
			CheckQuadAt(0.25F, 0.25F, 0.75F, 0.5F, "the quad");
		}

		public void TestPopRestoresTheMatricesSavedBeforeLoadIdentityAndANewProjection()
		{
			Render(() =>
			{
				GL.LoadOrtho();
				GL.PushMatrix();
				// Identity projection and view: the quad would cover the upper
				// right quarter.
				GL.LoadProjectionMatrix(Matrix4x4.identity);
				GL.LoadIdentity();
				GL.PopMatrix();
				Quad(0F, 0F, 0.5F, 0.5F);
			});
			CheckQuadAt(0F, 0F, 0.5F, 0.5F, "under the restored orthographic projection");
		}

		public void TestBeginTakesTheFourScriptModesAndRefusesEveryOther()
		{
			RenderTexture.active = target;
			try
			{
				foreach (int mode in new int[] {4, 5, 7, 1})
				{
					GL.Begin(mode);
					GL.TexCoord2(0, 0);
					GL.MultiTexCoord2(1, 0, 0);
					GL.Vertex3(0, 0, 0);
					GL.Vertex3(1, 0, 0);
					GL.Vertex3(1, 1, 0);
					GL.Vertex3(0, 1, 0);
					GL.End();
				}
				foreach (int mode in new int[] {0, 2, 3, 6, 8, -1})
				{
					KorvoException e = Check.Throws<KorvoException>(() => GL.Begin(mode), "mode " + mode);
					Check.Equal("Invalid mode for GL.Begin", e.Message, "the message for mode " + mode);
				}
			}
			finally
			{
				RenderTexture.active = null;
			}
		}
	}
}
