using System;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// Floating-point RGBA, nominally 0..1; nothing clamps the channels.
	[StructLayout(LayoutKind.Sequential)]
	public struct Color
	{
		public float r;
		public float g;
		public float b;
		public float a;

		public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
		public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; this.a = 1F; }

		public override string ToString()
		{
			return String.Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", new object[] { r, g, b, a });
		}

		public override int GetHashCode() { return new Vector4(r, g, b, a).GetHashCode(); }

		public override bool Equals(object other)
		{
			if (!(other is Color)) return false;
			Color c = (Color)other;
			return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
		}

		public static Color red { get { return new Color(1F, 0F, 0F, 1F); } }
		public static Color green { get { return new Color(0F, 1F, 0F, 1F); } }
		public static Color blue { get { return new Color(0F, 0F, 1F, 1F); } }
		public static Color white { get { return new Color(1F, 1F, 1F, 1F); } }
		public static Color black { get { return new Color(0F, 0F, 0F, 1F); } }
		// (1, 235/255, 4/255, 1).
		public static Color yellow { get { return new Color(1F, 0.921568632F, 0.0156862754F, 1F); } }
		public static Color cyan { get { return new Color(0F, 1F, 1F, 1F); } }
		public static Color magenta { get { return new Color(1F, 0F, 1F, 1F); } }
		public static Color gray { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
		public static Color grey { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
		public static Color clear { get { return new Color(0F, 0F, 0F, 0F); } }

		// Alpha is summed too, without clamping.
		public static Color operator +(Color a, Color b) { return new Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }

		public static implicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }
	}

	// 8 bits per channel, stored r, g, b, a.
	[StructLayout(LayoutKind.Sequential)]
	public struct Color32
	{
		public byte r;
		public byte g;
		public byte b;
		public byte a;

		public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

		public override string ToString()
		{
			return String.Format("RGBA({0}, {1}, {2}, {3})", new object[] { r, g, b, a });
		}

		// Truncates, not rounds (0.999 gives 254); NaN gives 0.
		public static implicit operator Color32(Color c)
		{
			return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
		}

		private static byte ToByte(float channel)
		{
			double scaled = (double)Mathf.ClampUnit(channel) * 255.0;
			if (Double.IsNaN(scaled)) return 0;
			return (byte)((uint)scaled & 0xFF);
		}
	}
}
