using KorvoEngine;

namespace KorvoApiTests
{
	public static class ColorTests
	{
		static void SameColor32(int r, int g, int b, int a, Color32 c, string what)
		{
			Check.True(c.r == r && c.g == g && c.b == b && c.a == a,
				what + ": expected (" + r + ", " + g + ", " + b + ", " + a + "), got " + c);
		}

		public static void TestColor32Truncates()
		{
			SameColor32(255, 127, 254, 0, new Color(1F, 0.5F, 0.999F, -1F), "(1, 0.5, 0.999, -1)");
			SameColor32(255, 0, 0, 255, new Color(2F, float.NaN, 0.0039F, 1F), "above 1, NaN, below one step");
			SameColor32(1, 128, 63, 191, new Color(1F / 255F, 0.502F, 0.25F, 0.75F), "in between");
		}

		public static void TestColours()
		{
			Check.Same(1F, new Color(0.2F, 0.4F, 0.6F).a, "three channels give alpha 1");
			Color sum = Color.red + Color.green;
			Check.True(sum.r == 1F && sum.g == 1F && sum.b == 0F && sum.a == 2F, "alpha is summed, not clamped");
			Check.True(Color.gray.Equals(Color.grey), "gray and grey");
			Check.Equal(Color.gray.GetHashCode(), Color.grey.GetHashCode(), "their hashes");
			Check.Equal(new Vector4(1F, 0F, 0F, 1F).GetHashCode(), Color.red.GetHashCode(), "the Vector4 hash");
			Check.True(!Color.red.Equals(new Vector4(1F, 0F, 0F, 1F)), "a boxed Vector4 is not a Color");
			Check.Same(0.921568632F, Color.yellow.g, "yellow g");
			Check.Same(0.0156862754F, Color.yellow.b, "yellow b");
			Vector4 v = Color.magenta;
			Check.True(v.x == 1F && v.y == 0F && v.z == 1F && v.w == 1F, "to Vector4");
			Check.Same(0F, Color.clear.a, "clear");
		}
	}

	public static class RectTests
	{
		static void SameRect(float x, float y, float w, float h, Rect r, string what)
		{
			Check.Same(x, r.x, what + ".x");
			Check.Same(y, r.y, what + ".y");
			Check.Same(w, r.width, what + ".width");
			Check.Same(h, r.height, what + ".height");
		}

		public static void TestEdges()
		{
			Rect r = new Rect(10F, 20F, 30F, 40F);
			Check.True(r.Contains(new Vector2(10F, 20F)), "top left is inside");
			Check.True(!r.Contains(new Vector2(40F, 20F)), "right edge is outside");
			Check.True(!r.Contains(new Vector2(10F, 60F)), "bottom edge is outside");
			Check.True(r.Contains(new Vector2(39.99F, 59.99F)), "just inside");
			Check.True(!r.Contains(new Vector2(float.NaN, 30F)), "NaN");
			Check.True(!new Rect(10F, 20F, -30F, 40F).Contains(new Vector2(0F, 30F)), "negative width holds nothing");
			Check.Same(40F, r.xMax, "xMax");
			Check.Same(60F, r.yMax, "yMax");
			Rect a = r;
			a.xMin = 15F;
			SameRect(15F, 20F, 25F, 40F, a, "set_xMin keeps the right edge");
			Rect b = r;
			b.xMax = 15F;
			SameRect(10F, 20F, 5F, 40F, b, "set_xMax keeps the left edge");
			Rect c = r;
			c.yMin = 30F;
			SameRect(10F, 30F, 30F, 30F, c, "set_yMin keeps the bottom edge");
			Rect d = r;
			d.yMax = 30F;
			SameRect(10F, 20F, 30F, 10F, d, "set_yMax");
			SameRect(5F, 5F, -4F, -4F, Rect.MinMaxRect(5F, 5F, 1F, 1F), "MinMaxRect");
			SameRect(10F, 20F, 30F, 40F, new Rect(r), "copy");
		}

		public static void TestEqualityDiffersOnNaN()
		{
			Rect n = new Rect(float.NaN, 0F, 1F, 1F);
			Rect m = n;
			Check.True(n.Equals(m), "Equals with NaN");
			Check.True(n != m, "!= with NaN");
			Check.True(!(new Rect(1F, 2F, 3F, 4F) != new Rect(1F, 2F, 3F, 4F)), "same rects");
			Check.True(new Rect(1F, 2F, 3F, 4F) != new Rect(1F, 2F, 3F, 5F), "height differs");
			int expected = Check.Bits(1F) ^ (Check.Bits(3F) << 2) ^ (Check.Bits(2F) >> 2) ^ (Check.Bits(4F) >> 1);
			Check.Equal(expected, new Rect(1F, 2F, 3F, 4F).GetHashCode(), "hash order x, width, y, height");
		}

		public static void TestInsets()
		{
			RectInsets insets = new RectInsets();
			insets.left = 2;
			insets.right = 3;
			insets.top = 4;
			insets.bottom = 5;
			SameRect(8F, 6F, 105F, 59F, insets.Add(new Rect(10F, 10F, 100F, 50F)), "Add");
			SameRect(12F, 14F, 95F, 41F, insets.Remove(new Rect(10F, 10F, 100F, 50F)), "Remove");
			Check.Equal(5, insets.horizontalTotal, "horizontalTotal");
			Check.Equal(9, insets.verticalTotal, "verticalTotal");
			RectInsets copy = new RectInsets();
			copy.Assign(insets);
			Check.True(copy.left == 2 && copy.right == 3 && copy.top == 4 && copy.bottom == 5, "Assign");
			Check.True(!copy.Equals(insets), "identity equality");
		}
	}
}
