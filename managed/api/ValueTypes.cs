using System;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The API's value types, laid out as their engine counterparts so that
	// engine calls copy them as raw memory. Their members come with the math,
	// screen, particle, mesh and animation bindings.
	[StructLayout(LayoutKind.Sequential)]
	public struct Vector2 { public float x; public float y; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Vector3 { public float x; public float y; public float z; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Vector4 { public float x; public float y; public float z; public float w; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Quaternion { public float x; public float y; public float z; public float w; }

	// Column-major.
	[StructLayout(LayoutKind.Sequential)]
	public struct Matrix4x4
	{
		public float m00; public float m10; public float m20; public float m30;
		public float m01; public float m11; public float m21; public float m31;
		public float m02; public float m12; public float m22; public float m32;
		public float m03; public float m13; public float m23; public float m33;
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct Rect { private float m_XMin; private float m_YMin; private float m_Width; private float m_Height; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Color { public float r; public float g; public float b; public float a; }

	[StructLayout(LayoutKind.Sequential)]
	public struct Color32 { public byte r; public byte g; public byte b; public byte a; }

	[StructLayout(LayoutKind.Sequential)]
	public struct LayerMask { private int m_Mask; }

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
	public struct Keyframe { private float m_Time; private float m_Value; private float m_InTangent; private float m_OutTangent; }

	[StructLayout(LayoutKind.Sequential)]
	public struct BoneWeight
	{
		private float m_Weight0; private float m_Weight1; private float m_Weight2; private float m_Weight3;
		private int m_BoneIndex0; private int m_BoneIndex1; private int m_BoneIndex2; private int m_BoneIndex3;
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct CacheIndex { public string name; public int bytesUsed; public int expires; }
}
