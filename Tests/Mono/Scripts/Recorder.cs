using System.Text;

namespace KorvoTests
{
	// What the test scripts did, as one line of words; the tests take it.
	public static class Recorder
	{
		private static StringBuilder s_Text = new StringBuilder();

		public static void Log(string entry)
		{
			if (s_Text.Length != 0)
				s_Text.Append(' ');
			s_Text.Append(entry);
		}

		public static string Take()
		{
			string text = s_Text.ToString();
			s_Text.Length = 0;
			return text;
		}
	}

	public static class FloatMath
	{
		// 2^24 + 1 - 2^24: 1 when the sum is kept in double precision, 0 when
		// it is rounded to single precision first.
		public static float AddThenSubtract(float a, float b)
		{
			return (a + b) - a;
		}
	}
}
