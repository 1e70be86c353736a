using KorvoEngine;

namespace KorvoApiTests
{
	public static class BoundsTests
	{
		public static void TestCorners()
		{
			Bounds b = new Bounds(new Vector3(1F, 1F, 1F), new Vector3(2F, 4F, 6F));
			Check.Same(new Vector3(1F, 2F, 3F), b.extent, "extent");
			Check.Same(new Vector3(0F, -1F, -2F), b.lowCorner, "min");
			Check.Same(new Vector3(2F, 3F, 4F), b.highCorner, "max");
			Check.Same(new Vector3(2F, 4F, 6F), b.fullSize, "size");
			b.GrowToInclude(new Vector3(5F, 0F, 0F));
			Check.Same(new Vector3(0F, -1F, -2F), b.lowCorner, "grown min");
			Check.Same(new Vector3(5F, 3F, 4F), b.highCorner, "grown max");
			Check.Same(new Vector3(2.5F, 1F, 1F), b.center, "grown centre");
		}

		public static void TestCornerRounding()
		{
			// min + (max - min) * 0.5 rounded per step is not (min + max) / 2.
			Bounds b = new Bounds();
			float min = 0.1F;
			float max = 16777216F;
			b.SetCorners(new Vector3(min, 0F, 0F), new Vector3(max, 0F, 0F));
			Vector3 difference = new Vector3(max, 0F, 0F) - new Vector3(min, 0F, 0F);
			Vector3 extent = difference * 0.5F;
			Check.Same(extent.x, b.extent.x, "extent from the stored difference");
			Check.Same((new Vector3(min, 0F, 0F) + extent).x, b.center.x, "centre from the stored extent");
			Check.Same(8388608F, b.center.x, "the rounded centre");
			// A point inside leaves the box as SetCorners of its own corners.
			Bounds c = new Bounds(new Vector3(0.1F, 0.2F, 0.3F), new Vector3(0.7F, 0.9F, 1.1F));
			Bounds d = c;
			d.SetCorners(c.lowCorner, c.highCorner);
			c.GrowToInclude(c.center);
			Check.True(c.Equals(d), "grown by an inside point");
		}

		public static void TestEqualityAndHash()
		{
			Bounds a = new Bounds(Vector3.one, Vector3.one);
			Bounds b = new Bounds(Vector3.one, new Vector3(1F, 1F, 2F));
			Check.True(!a.Equals(b), "extents differ");
			Check.True(a.Equals(new Bounds(Vector3.one, Vector3.one)), "same");
			Check.Equal(Vector3.one.GetHashCode() ^ (new Vector3(0.5F, 0.5F, 0.5F).GetHashCode() << 2), a.GetHashCode(), "hash");
		}

		public static void TestRay()
		{
			Ray r = new Ray(new Vector3(1F, 2F, 3F), new Vector3(0F, 0F, 10F));
			Check.Same(new Vector3(0F, 0F, 1F), r.rayDirection, "normalised direction");
			Check.Same(new Vector3(1F, 2F, 3F), r.rayStart, "origin");
			Check.Same(Vector3.zero, new Ray(Vector3.zero, Vector3.zero).rayDirection, "a zero direction stays zero");
		}

		public static void TestBoneWeights()
		{
			BoneWeight a = new BoneWeight();
			a.weight0 = 0.5F;
			a.boneIndex0 = 3;
			Check.True(a.Equals(a), "itself");
			BoneWeight b = a;
			b.weight0 = 0.25F;
			Check.True(!a.Equals(b), "weights differ");
			b = a;
			b.boneIndex0 = 4;
			Check.True(!a.Equals(b), "indices differ");
			BoneWeight n = new BoneWeight();
			n.weight0 = float.NaN;
			Check.True(n.Equals(n), "NaN weights compare as Vector4 does");
			Check.True(!a.Equals(new Vector4(0.5F, 0F, 0F, 0F)), "another type");
			Check.Equal(3 ^ (Check.Bits(0.5F) << 5), a.GetHashCode(), "hash");
		}
	}

	public static class LayerMaskTests
	{
		public static void TestConversions()
		{
			LayerMask mask = 0x100;
			int back = mask;
			Check.Equal(256, back, "0x100 back to int");
			Check.Equal(256, mask.value, "value");
			LayerMask all = -1;
			Check.Equal(-1, all.value, "all bits");
		}

		public static void TestNameToLayer()
		{
			Check.Equal(0, LayerMask.NameToLayer("Default"), "Default");
			Check.Equal(2, LayerMask.NameToLayer("Ignore Raycast"), "Ignore Raycast");
			Check.Equal(4, LayerMask.NameToLayer("Water"), "Water");
			Check.Equal(-1, LayerMask.NameToLayer("No Such Layer"), "unknown");
			Check.Equal(-1, LayerMask.NameToLayer(""), "empty");
			Check.Equal(-1, LayerMask.NameToLayer(null), "null");
		}
	}
}
