using System;
using System.Collections;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class NonFiniteDelayProbe : MonoBehaviour
	{
		public int marks;
		void Mark() { ++marks; }

		public bool resumed;
		public IEnumerator WaitFor(float seconds)
		{
			yield return new WaitForSeconds(seconds);
			resumed = true;
		}
	}

	// A delay that is not a finite number runs as 0: the call comes next
	// frame, and every other delayed call of the game still runs.
	public class NonFiniteDelayTests : IDisposable
	{
		readonly GameObject owner = new GameObject("non-finite delays");
		readonly NonFiniteDelayProbe probe;

		public NonFiniteDelayTests()
		{
			probe = (NonFiniteDelayProbe)owner.AddComponent(typeof(NonFiniteDelayProbe));
		}

		public void Dispose()
		{
			if (owner != null) Object.DestroyImmediate(owner);
		}

		IEnumerator OrdinaryInvokeStillRuns(string what)
		{
			int before = probe.marks;
			probe.Invoke("Mark", 0.05F);
			for (int frame = 0; frame < 10 && probe.marks == before; ++frame) yield return null;
			Check.True(probe.marks > before, what + ": a later invoke still runs");
		}

		public IEnumerator TestWaitInvokeAndDestroyOfNaNRunAtOnceAndLeaveTheOthersRunning()
		{
			foreach (float delay in new[] { float.NaN, float.PositiveInfinity })
			{
				probe.resumed = false;
				probe.RunCoroutine(probe.WaitFor(delay));
				for (int frame = 0; frame < 3 && !probe.resumed; ++frame) yield return null;
				Check.True(probe.resumed, "WaitForSeconds(" + delay + ") resumes");
				IEnumerator steps = OrdinaryInvokeStillRuns("after WaitForSeconds(" + delay + ")");
				while (steps.MoveNext()) yield return steps.Current;

				int before = probe.marks;
				probe.Invoke("Mark", delay);
				for (int frame = 0; frame < 3 && probe.marks == before; ++frame) yield return null;
				Check.Equal(before + 1, probe.marks, "Invoke(\"Mark\", " + delay + ") ran once");
				steps = OrdinaryInvokeStillRuns("after Invoke of " + delay);
				while (steps.MoveNext()) yield return steps.Current;

				GameObject doomed = new GameObject("doomed");
				Object.Destroy(doomed, delay);
				for (int frame = 0; frame < 3 && doomed != null; ++frame) yield return null;
				Check.True(doomed == null, "Destroy(x, " + delay + ") destroyed it");
				steps = OrdinaryInvokeStillRuns("after Destroy of " + delay);
				while (steps.MoveNext()) yield return steps.Current;
			}
		}
	}
}
