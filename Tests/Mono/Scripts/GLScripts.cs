using System;
using KorvoEngine;

namespace KorvoTests
{
	// Immediate-mode drawing and the matrix calls as scripts make them; the
	// test reads the device's matrices and the framebuffer afterwards.
	public static class GLChecks
	{
		// A primitive of six vertices in the given mode; the exception's
		// message, or "" when it drew.
		public static string Draw(int mode)
		{
			try
			{
				GL.Begin(mode);
			}
			catch (KorvoException e)
			{
				return e.Message;
			}
			GL.TexCoord2(0.5F, 0.5F);
			GL.MultiTexCoord2(1, 0.25F, 0.75F);
			GL.Vertex3(0, 0, 0);
			GL.Vertex3(1, 0, 0);
			GL.Vertex3(1, 1, 0);
			GL.Vertex3(0, 1, 0);
			GL.Vertex3(0, 0, 0);
			GL.Vertex3(1, 1, 0);
			GL.End();
			return "";
		}

		// Saves, changes all three matrices through GL and restores them.
		public static bool PushChangePop()
		{
			GL.PushMatrix();
			GL.LoadOrtho();
			Matrix4x4 projection = Matrix4x4.identity;
			projection.m00 = 7;
			GL.LoadProjectionMatrix(projection);
			GL.LoadIdentity();
			GL.PopMatrix();
			return true;
		}

		// Each returns true once the call has run (a thrown exception returns
		// nothing).
		public static bool LoadOrtho() { GL.LoadOrtho(); return true; }
		public static bool LoadIdentity() { GL.LoadIdentity(); return true; }
		public static bool PopMatrix() { GL.PopMatrix(); return true; }
		public static bool InvalidateState() { GL.InvalidateState(); return true; }

		// Clears the whole target and draws a quad over (x0, y0)-(x1, y1) of
		// the 0..1 square in the device's current colour.
		public static bool ClearAndDrawQuad(float width, float height, float x0, float y0, float x1, float y1)
		{
			GL.Viewport(new Rect(0, 0, width, height));
			GL.Clear(true, true, new Color(0.2F, 0.4F, 0.6F, 1F));
			GL.PushMatrix();
			GL.LoadOrtho();
			GL.Begin(7);
			GL.Vertex3(x0, y0, 0);
			GL.Vertex3(x1, y0, 0);
			GL.Vertex3(x1, y1, 0);
			GL.Vertex3(x0, y1, 0);
			GL.End();
			GL.PopMatrix();
			return true;
		}
	}
}
