using System;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// An axis-aligned box: centre and extent (half the size), as the engine's AABB.
	[StructLayout(LayoutKind.Sequential)]
	public struct Bounds
	{
		private Vector3 m_Center;
		private Vector3 m_Extent;

		public Bounds(Vector3 center, Vector3 size)
		{
			m_Center = center;
			m_Extent = size * 0.5F;
		}

		public Vector3 center { get { return m_Center; } set { m_Center = value; } }
		public Vector3 extent { get { return m_Extent; } set { m_Extent = value; } }
		public Vector3 fullSize { get { return m_Extent * 2F; } }
		public Vector3 lowCorner { get { return m_Center - m_Extent; } }
		public Vector3 highCorner { get { return m_Center + m_Extent; } }

		// The centre is min + (max - min) * 0.5, rounded per step.
		public void SetCorners(Vector3 min, Vector3 max)
		{
			Vector3 difference = max - min;
			extent = difference * 0.5F;
			center = min + extent;
		}

		public void GrowToInclude(Vector3 point)
		{
			SetCorners(Vector3.ComponentMin(lowCorner, point), Vector3.ComponentMax(highCorner, point));
		}

		public override int GetHashCode() { return m_Center.GetHashCode() ^ (m_Extent.GetHashCode() << 2); }

		public override bool Equals(object other)
		{
			if (!(other is Bounds)) return false;
			Bounds b = (Bounds)other;
			return m_Center.Equals(b.m_Center) && m_Extent.Equals(b.m_Extent);
		}

		public override string ToString() { return String.Format("Center: {0}, Extents: {1}", m_Center, m_Extent); }
	}

	// Origin and a unit direction (zero when the given one is about zero).
	[StructLayout(LayoutKind.Sequential)]
	public struct Ray
	{
		private Vector3 m_Origin;
		private Vector3 m_Direction;

		public Ray(Vector3 origin, Vector3 direction)
		{
			m_Origin = origin;
			m_Direction = direction.unit;
		}

		public Vector3 rayStart { get { return m_Origin; } }
		public Vector3 rayDirection { get { return m_Direction; } }

		public override string ToString() { return String.Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction); }
	}

	// The skinning influence of one vertex: four weights, then four bone
	// indices, as the engine's BoneInfluence stores them.
	[StructLayout(LayoutKind.Sequential)]
	public struct BoneWeight
	{
		private float m_Weight0;
		private float m_Weight1;
		private float m_Weight2;
		private float m_Weight3;
		private int m_BoneIndex0;
		private int m_BoneIndex1;
		private int m_BoneIndex2;
		private int m_BoneIndex3;

		public float weight0 { get { return m_Weight0; } set { m_Weight0 = value; } }
		public float weight1 { get { return m_Weight1; } }
		public float weight2 { get { return m_Weight2; } }
		public float weight3 { get { return m_Weight3; } }
		public int boneIndex0 { get { return m_BoneIndex0; } set { m_BoneIndex0 = value; } }
		public int boneIndex1 { get { return m_BoneIndex1; } }
		public int boneIndex2 { get { return m_BoneIndex2; } }
		public int boneIndex3 { get { return m_BoneIndex3; } }

		public override int GetHashCode()
		{
			return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
			       (FloatBits.Hash(m_Weight0) << 5) ^ (FloatBits.Hash(m_Weight1) << 4) ^
			       (FloatBits.Hash(m_Weight2) >> 4) ^ (FloatBits.Hash(m_Weight3) >> 3);
		}

		// The indices first; the weights only when all indices match.
		public override bool Equals(object other)
		{
			if (!(other is BoneWeight)) return false;
			BoneWeight b = (BoneWeight)other;
			if (m_BoneIndex0 != b.m_BoneIndex0 || m_BoneIndex1 != b.m_BoneIndex1 || m_BoneIndex2 != b.m_BoneIndex2 ||
			    m_BoneIndex3 != b.m_BoneIndex3)
				return false;
			return new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3).Equals(
				new Vector4(b.m_Weight0, b.m_Weight1, b.m_Weight2, b.m_Weight3));
		}
	}
}
