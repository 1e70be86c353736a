using KorvoEngine;

namespace KorvoApiTests
{
	// One operation is evaluated in double precision and rounded once when
	// stored: 2^24 + 1 + 1 is 2^24 + 2 that way, but 2^24 step by step.
	public static class ConventionTests
	{
		const float Big = 16777216F;  // 2^24

		public static void TestDotProductsRoundOnce()
		{
			Check.Same(1F, Vector3.DotProduct(new Vector3(Big, 1F, -Big), Vector3.one), "Vector3 dot");
			Check.Same(16777218F, Vector4.DotProduct(new Vector4(Big, 1F, 1F, 0F), new Vector4(1F, 1F, 1F, 1F)), "Vector4 dot");
			Check.Same(16777218F, Quaternion.DotProduct(new Quaternion(Big, 1F, 1F, 0F), new Quaternion(1F, 1F, 1F, 1F)),
				"Quaternion dot");
		}

		public static void TestProductsRoundEachComponentOnce()
		{
			// w = lw*rw - lx*rx - ly*ry - lz*rz = 2^24 + 1 + 1.
			Quaternion q = new Quaternion(1F, 1F, 0F, Big) * new Quaternion(-1F, -1F, 0F, 1F);
			Check.Same(16777218F, q.w, "quaternion product w");
			Matrix4x4 lhs = Matrix4x4.zero;
			lhs.WriteColumn(0, new Vector4(Big, 0F, 0F, 0F));
			lhs[0, 1] = 1F;
			lhs[0, 2] = 1F;
			Matrix4x4 rhs = Matrix4x4.zero;
			rhs.WriteColumn(0, new Vector4(1F, 1F, 1F, 0F));
			Check.Same(16777218F, (lhs * rhs).m00, "matrix product m00");
			Check.Same(16777218F, (lhs * new Vector4(1F, 1F, 1F, 0F)).x, "matrix times vector");
			Check.Same(16777218F, lhs.TransformPointAffine(new Vector3(1F, 1F, 1F)).x, "affine point");
		}

		public static void TestStoredIntermediatesAreRounded()
		{
			// xMax = width + x is stored first: 2^24 + 1 rounds to 2^24.
			Rect r = new Rect(Big, 0F, 1F, 1F);
			r.xMin = 0F;
			Check.Same(Big, r.width, "set_xMin keeps the rounded right edge");
		}
	}
}
