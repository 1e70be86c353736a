using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using KorvoEngine;

namespace KorvoEngineTests
{
	// A check that failed; its message says what was expected.
	public class CheckFailure : Exception
	{
		public CheckFailure(string message) : base(message) {}
	}

	public static class Check
	{
		public static void True(bool condition, string what)
		{
			if (!condition) throw new CheckFailure(what);
		}

		public static void Equal<T>(T expected, T actual, string what)
		{
			if (!System.Object.Equals(expected, actual))
				throw new CheckFailure(String.Format("{0}: expected {1}, got {2}", what, Show(expected), Show(actual)));
		}

		// Plain reference identity, which a destroyed wrapper's equality with
		// null does not give.
		public static void Same(object expected, object actual, string what)
		{
			if (!ReferenceEquals(expected, actual))
				throw new CheckFailure(String.Format("{0}: expected {1}, got {2}", what, Show(expected), Show(actual)));
		}

		public static void Near(float expected, float actual, float tolerance, string what)
		{
			if (!(Math.Abs(expected - actual) <= tolerance))
				throw new CheckFailure(String.Format("{0}: expected {1:R} within {2}, got {3:R}", what, expected, tolerance, actual));
		}

		public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
		{
			Near(expected.x, actual.x, tolerance, what + ".x");
			Near(expected.y, actual.y, tolerance, what + ".y");
			Near(expected.z, actual.z, tolerance, what + ".z");
		}

		// The exception, for further checks of its message.
		public static E Throws<E>(Action action, string what) where E : Exception
		{
			try
			{
				action();
			}
			catch (E e)
			{
				return e;
			}
			catch (Exception other)
			{
				throw new CheckFailure(what + ": threw " + other.GetType().FullName + " (" + other.Message + ") instead of " +
					typeof(E).FullName);
			}
			throw new CheckFailure(what + ": did not throw " + typeof(E).FullName);
		}

		public static void Throws<E>(Action action, string message, string what) where E : Exception
		{
			Equal(message, Throws<E>(action, what).Message, what + " message");
		}

		static string Show(object value)
		{
			if (ReferenceEquals(value, null)) return "null";
			if (value is string) return "\"" + value + "\"";
			return value.ToString();
		}
	}

	// Runs every test of the assembly, one after the other, and logs one line
	// per failure and then "N passed, N failed".
	//
	// A test is a public instance method named Test* of a public class named
	// *Tests, made anew with its parameterless constructor for each test.
	// A test that returns IEnumerator runs across frames: the runner steps it
	// once a frame (or after what it yields, as a coroutine would wait) and
	// catches what it throws; it fails when it has not ended after
	// MaxStepsPerTest steps. A test may implement IDisposable: Dispose runs
	// after it, passed or not, to destroy what it made. The environment
	// variable KORVO_TEST_FILTER, when set, runs only the tests whose
	// "Class.TestName" contains it.
	public class TestRunner : MonoBehaviour
	{
		public const int MaxStepsPerTest = 600;

		int passed;
		int failed;

		void Start()
		{
			RunCoroutine(RunAll());
		}

		static List<MethodInfo> CollectTests()
		{
			List<MethodInfo> tests = new List<MethodInfo>();
			Type[] types = typeof(TestRunner).Assembly.GetTypes();
			Array.Sort(types, delegate(Type a, Type b) { return String.CompareOrdinal(a.FullName, b.FullName); });
			foreach (Type type in types)
			{
				if (!type.IsPublic || type.IsAbstract || !type.Name.EndsWith("Tests")) continue;
				MethodInfo[] methods = type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly);
				Array.Sort(methods, delegate(MethodInfo a, MethodInfo b) { return String.CompareOrdinal(a.Name, b.Name); });
				foreach (MethodInfo method in methods)
					if (method.Name.StartsWith("Test") && method.GetParameters().Length == 0) tests.Add(method);
			}
			return tests;
		}

		IEnumerator RunAll()
		{
			string filter = Environment.GetEnvironmentVariable("KORVO_TEST_FILTER");
			foreach (MethodInfo method in CollectTests())
			{
				string name = method.DeclaringType.Name + "." + method.Name;
				if (!String.IsNullOrEmpty(filter) && name.IndexOf(filter, StringComparison.Ordinal) < 0) continue;
				object fixture = null;
				IEnumerator steps = null;
				string failure = null;
				try
				{
					fixture = Activator.CreateInstance(method.DeclaringType);
					steps = method.Invoke(fixture, null) as IEnumerator;
				}
				catch (Exception e)
				{
					failure = Describe(e);
				}
				int count = 0;
				while (failure == null && steps != null)
				{
					bool more;
					try
					{
						more = steps.MoveNext();
					}
					catch (Exception e)
					{
						failure = Describe(e);
						break;
					}
					if (!more) break;
					if (++count > MaxStepsPerTest)
					{
						failure = "did not end after " + MaxStepsPerTest + " steps";
						break;
					}
					yield return steps.Current;
				}
				IDisposable disposable = fixture as IDisposable;
				if (disposable != null)
				{
					try
					{
						disposable.Dispose();
					}
					catch (Exception e)
					{
						if (failure == null) failure = "Dispose: " + Describe(e);
					}
				}
				if (failure == null)
				{
					++passed;
				}
				else
				{
					++failed;
					Debug.ReportError(name + " FAILED: " + failure);
				}
			}
			Debug.ReportInfo(String.Format("{0} passed, {1} failed", passed, failed));
		}

		static string Describe(Exception e)
		{
			if (e is TargetInvocationException && e.InnerException != null) e = e.InnerException;
			return e is CheckFailure ? e.Message : e.ToString();
		}
	}
}
