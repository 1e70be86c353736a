using System;
using KorvoEngine;

namespace KorvoTests
{
	// What scripts see of a texture they create, as text.
	public static class TextureChecks
	{
		static string C(Color c)
		{
			return string.Format("({0:F2}, {1:F2}, {2:F2}, {3:F2})", c.r, c.g, c.b, c.a);
		}

		// Create, write, read, encode, then make unreadable and read again.
		public static string RoundTrip()
		{
			Texture2D texture = new Texture2D(4, 2, TextureFormat.ARGB32, false);
			texture.filterMode = FilterMode.Point;
			texture.wrapMode = TextureWrapMode.Clamp;
			texture.SetPixel(1, 0, new Color(1f, 0.5f, 0f, 1f));
			texture.Apply();
			string text = texture.width + "x" + texture.height + " " + texture.texelExtent.x + " " + C(texture.GetPixel(1, 0));
			text += " " + C(texture.GetPixel(9, 0)) + " " + C(texture.GetPixelBilinear(0.375f, 0f));
			byte[] png = texture.EncodeToPNG();
			text += " png " + (png != null && png.Length > 8 && png[1] == (byte)'P');
			texture.Apply(false, true);
			try
			{
				texture.GetPixel(0, 0);
				text += " read";
			}
			catch (KorvoException e)
			{
				text += " [" + e.Message + "]";
			}
			return text;
		}

		public static string BadSize()
		{
			try
			{
				new Texture2D(-4, 4);
				return "created";
			}
			catch (KorvoException e)
			{
				return e.Message;
			}
		}
	}
}
