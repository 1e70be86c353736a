using System;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// Value types laid out as their engine counterparts so that engine calls
	// copy them as raw memory; their members come with the screen, particle,
	// animation and cache bindings. The math types live in files of their own.
	[StructLayout(LayoutKind.Sequential)]
	public struct Resolution { private int m_Width; private int m_Height; private int m_RefreshRate; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Particle
	{
		private Vector3 m_Position;
		private Vector3 m_Velocity;
		private float m_Size;
		private float m_Rotation;
		private float m_AngularVelocity;
		private float m_Energy;
		private float m_StartEnergy;
		private Color m_Color;
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct CacheIndex { public string name; public int bytesUsed; public int expires; }

	// The hash code of a float as the value types use it: its bit pattern read
	// as a signed int (the class library's own hash folds NaNs and -0).
	[StructLayout(LayoutKind.Explicit)]
	internal struct FloatBits
	{
		[FieldOffset(0)] private float m_Float;
		[FieldOffset(0)] private int m_Int;

		internal static int Hash(float value)
		{
			FloatBits bits = new FloatBits();
			bits.m_Float = value;
			return bits.m_Int;
		}

		internal static float FromBits(int pattern)
		{
			FloatBits bits = new FloatBits();
			bits.m_Int = pattern;
			return bits.m_Float;
		}
	}
}
