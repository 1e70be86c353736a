using System;
using System.Reflection;
using System.Text;

namespace KorvoApiTests
{
	// A check that failed; carries what was expected.
	public class CheckFailure : Exception
	{
		public CheckFailure(string message) : base(message) {}
	}

	// Checks compare floats by bit pattern (every NaN counts as the same) so
	// that a wrongly rounded result is caught.
	public static class Check
	{
		public static int Bits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }

		public static void True(bool condition, string what)
		{
			if (!condition) throw new CheckFailure(what);
		}

		public static void Same(float expected, float actual, string what)
		{
			if (float.IsNaN(expected) && float.IsNaN(actual)) return;
			if (Bits(expected) != Bits(actual))
				throw new CheckFailure(String.Format("{0}: expected {1:R} (0x{2:X8}), got {3:R} (0x{4:X8})", what, expected,
					Bits(expected), actual, Bits(actual)));
		}

		public static void Near(float expected, float actual, float tolerance, string what)
		{
			if (!(Math.Abs(expected - actual) <= tolerance))
				throw new CheckFailure(String.Format("{0}: expected {1:R} within {2}, got {3:R}", what, expected, tolerance, actual));
		}

		public static void Same(KorvoEngine.Vector3 expected, KorvoEngine.Vector3 actual, string what)
		{
			Same(expected.x, actual.x, what + ".x");
			Same(expected.y, actual.y, what + ".y");
			Same(expected.z, actual.z, what + ".z");
		}

		public static void Near(KorvoEngine.Vector3 expected, KorvoEngine.Vector3 actual, float tolerance, string what)
		{
			Near(expected.x, actual.x, tolerance, what + ".x");
			Near(expected.y, actual.y, tolerance, what + ".y");
			Near(expected.z, actual.z, tolerance, what + ".z");
		}

		public static void Same(KorvoEngine.Quaternion expected, KorvoEngine.Quaternion actual, string what)
		{
			Same(expected.x, actual.x, what + ".x");
			Same(expected.y, actual.y, what + ".y");
			Same(expected.z, actual.z, what + ".z");
			Same(expected.w, actual.w, what + ".w");
		}

		public static void Equal<T>(T expected, T actual, string what)
		{
			if (!Object.Equals(expected, actual))
				throw new CheckFailure(String.Format("{0}: expected {1}, got {2}", what, expected, actual));
		}

		public static void Throws<E>(Action action, string what) where E : Exception
		{
			try
			{
				action();
			}
			catch (E)
			{
				return;
			}
			catch (Exception other)
			{
				throw new CheckFailure(what + ": threw " + other.GetType().Name + " instead of " + typeof(E).Name);
			}
			throw new CheckFailure(what + ": did not throw " + typeof(E).Name);
		}
	}

	// Runs every public static method named Test* of one fixture class; each
	// method passes or fails as a whole. The report ends with the line
	// "N passed, N failed".
	public static class Runner
	{
		public static string Run(string fixture)
		{
			StringBuilder report = new StringBuilder();
			Type type = typeof(Runner).Assembly.GetType("KorvoApiTests." + fixture);
			int passed = 0;
			int failed = 0;
			if (type == null)
			{
				report.Append("no fixture " + fixture + "\n");
				failed = 1;
			}
			else
			{
				MethodInfo[] methods = type.GetMethods(BindingFlags.Public | BindingFlags.Static);
				Array.Sort(methods, delegate(MethodInfo a, MethodInfo b) { return String.CompareOrdinal(a.Name, b.Name); });
				foreach (MethodInfo method in methods)
				{
					if (!method.Name.StartsWith("Test")) continue;
					try
					{
						method.Invoke(null, null);
						++passed;
					}
					catch (TargetInvocationException e)
					{
						++failed;
						Exception inner = e.InnerException;
						report.Append(fixture + "." + method.Name + " FAILED: " +
							(inner is CheckFailure ? inner.Message : inner.ToString()) + "\n");
					}
				}
			}
			report.Append(String.Format("{0} passed, {1} failed", passed, failed));
			Console.WriteLine(report.ToString());
			return report.ToString();
		}
	}
}
