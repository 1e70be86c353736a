using KorvoEngine;
using KorvoScript.Lang;

namespace KorvoApiTests
{
	// Ranges over the clock-seeded generator; the exact values after a seed
	// are checked from the native side, which can seed it.
	public static class RandomTests
	{
		const int Draws = 20000;

		public static void TestIntegerRanges()
		{
			Check.Equal(5, Random.Range(5, 5), "equal bounds");
			bool sawLow = false;
			for (int i = 0; i < Draws; ++i)
			{
				int up = Random.Range(0, 10);
				Check.True(up >= 0 && up < 10, "Range (0, 10) gave " + up);
				int down = Random.Range(10, 0);
				Check.True(down >= 1 && down <= 10, "Range (10, 0) gave " + down);
				sawLow |= down == 10 || up == 0;
			}
			Check.True(sawLow, "the inclusive end is reached");
			Check.Equal(0, Random.Range(0, 1), "Range (0, 1)");
		}

		public static void TestFloatRanges()
		{
			Check.Same(2F, Random.Range(2F, 2F), "Range (2, 2)");
			for (int i = 0; i < Draws; ++i)
			{
				float v = Random.value;
				Check.True(v >= 0F && v <= 1F, "value gave " + v);
				float r = Random.Range(3F, -1F);
				Check.True(r >= -1F && r <= 3F, "Range (3, -1) gave " + r);
				Vector3 p = Random.insideUnitSphere;
				Check.True(p.sqrMagnitude <= 1.00001F, "insideUnitSphere gave " + p);
			}
		}

		// Used by the native tests after they seed the generator.
		public static float[] Values(int count)
		{
			float[] values = new float[count];
			for (int i = 0; i < count; ++i) values[i] = Random.value;
			return values;
		}

		public static float FloatRange(float min, float max) { return Random.Range(min, max); }
		public static int IntRange(int min, int max) { return Random.Range(min, max); }
		public static Vector3 InsideUnitSphere() { return Random.insideUnitSphere; }
	}

	public static class DynamicListTests
	{
		public static void TestAcceptsNull()
		{
			DynamicList list = new DynamicList();
			((System.Collections.IList)list).Add(null);
			((System.Collections.IList)list).Insert(0, 7);
			Check.Equal(2, list.Count, "count");
			Check.True(((System.Collections.IList)list)[1] == null, "null stored");
			Check.Equal("7, ", list.ToString(), "null joins as an empty text");
		}

		public static void TestConversions()
		{
			DynamicList list = new DynamicList();
			System.Collections.IList items = list;
			items.Add(1);
			items.Add(2);
			items.Add(3);
			Check.Equal("1, 2, 3", list.JoinTexts(", "), "JoinTexts");
			Check.Equal("1-2-3", list.JoinTexts("-"), "JoinTexts with a dash");
			Check.True(object.ReferenceEquals(list, list.ConvertTo(typeof(object))), "a non-array type gives the list");
			object converted = list.ConvertTo(typeof(int[]));
			int[] ints = converted as int[];
			Check.True(ints != null && ints.Length == 3 && ints[0] == 1 && ints[2] == 3, "int array");
			object[] objects = (object[])list.ToTypedArray(typeof(object));
			Check.Equal(3, objects.Length, "object array");
			items.Add("four");
			Check.Throws<System.InvalidCastException>(delegate { list.ConvertTo(typeof(int[])); }, "a string in an int array");
			Check.Equal(4, list.Count, "the list is unchanged");
			Check.Equal("", new DynamicList().JoinTexts(", "), "empty list");
		}
	}
}
