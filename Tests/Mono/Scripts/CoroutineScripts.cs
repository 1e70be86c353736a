using System.Collections;
using KorvoEngine;

namespace KorvoTests
{
	// Set by the tests before a script yields it.
	public static class Operations
	{
		public static AsyncOperation s_Operation;

		public static void Set(AsyncOperation operation)
		{
			s_Operation = operation;
		}

		public static void Clear()
		{
			s_Operation = null;
			s_Many = null;
		}

		// Several operations, waited for one after the other.
		public static AsyncOperation[] s_Many;

		public static void SetMany(AsyncOperation first, AsyncOperation second, AsyncOperation third)
		{
			s_Many = new AsyncOperation[] { first, second, third };
		}
	}

	// Yields every kind of instruction in turn and logs each resume.
	public class YieldEveryKind : MonoBehaviour
	{
		void Update()
		{
			Recorder.Log("Update");
		}

		IEnumerator Start()
		{
			Recorder.Log("start");
			yield return null;
			Recorder.Log("null");
			yield return new WaitForSeconds(0.0f);
			Recorder.Log("seconds0");
			yield return new WaitForSeconds(0.05f);
			Recorder.Log("seconds");
			yield return new WaitForFixedUpdate();
			Recorder.Log("fixed");
			yield return new WaitForEndOfFrame();
			Recorder.Log("endofframe");
			yield return RunCoroutine(Child());
			Recorder.Log("child-waited");
			yield return RunCoroutine(Finished());
			Recorder.Log("finished-waited");
			yield return Operations.s_Operation;
			Recorder.Log("operation");
			yield return "something else";
			Recorder.Log("other");
		}

		IEnumerator Child()
		{
			Recorder.Log("child");
			yield return null;
			Recorder.Log("child-end");
		}

		// Ends in its first step: RunCoroutine gives null.
		IEnumerator Finished()
		{
			Recorder.Log("finished");
			yield break;
		}
	}

	// Two coroutines wait on one coroutine, two on one operation.
	public class SecondWaiters : MonoBehaviour
	{
		Coroutine m_Shared;

		void Start()
		{
			m_Shared = RunCoroutine(Long());
			RunCoroutine(WaitCoroutine("first"));
			RunCoroutine(WaitCoroutine("second"));
			RunCoroutine(WaitOperation("op-first"));
			RunCoroutine(WaitOperation("op-second"));
		}

		IEnumerator Long()
		{
			yield return null;
			yield return null;
			Recorder.Log("long-end");
		}

		IEnumerator WaitCoroutine(string who)
		{
			yield return m_Shared;
			Recorder.Log(who);
		}

		IEnumerator WaitOperation(string who)
		{
			yield return Operations.s_Operation;
			Recorder.Log(who);
		}
	}

	// An outer coroutine waiting on an inner one that never ends; started
	// from Start (no managed Coroutine for the outer one).
	public class ChainedWait : MonoBehaviour
	{
		IEnumerator Start()
		{
			yield return RunCoroutine(Inner());
			Recorder.Log("outer-end");
		}

		IEnumerator Inner()
		{
			while (true)
				yield return null;
		}
	}

	// One waits on an operation when the behaviour goes.
	public class OperationWait : MonoBehaviour
	{
		IEnumerator Start()
		{
			yield return Operations.s_Operation;
			Recorder.Log("operation-resumed");
		}
	}

	// Waits for three operations in a row, then for two frames.
	public class SequentialOperationWaits : MonoBehaviour
	{
		IEnumerator Start()
		{
			foreach (AsyncOperation operation in Operations.s_Many)
			{
				yield return operation;
				Recorder.Log("resumed");
			}
			yield return null;
			Recorder.Log("after-null");
			yield return null;
			Recorder.Log("after-second-null");
		}
	}

	// Yields one finished coroutine count times in one step.
	public class FinishedYields : MonoBehaviour
	{
		Coroutine finished;

		IEnumerator Start()
		{
			finished = RunCoroutine(OneFrame());
			yield return null;
			yield return null;
			Recorder.Log("finished");
		}

		IEnumerator OneFrame()
		{
			yield return null;
		}

		public void YieldIt(int count)
		{
			RunCoroutine(YieldFinished(count));
		}

		IEnumerator YieldFinished(int count)
		{
			for (int i = 0; i < count; ++i) yield return finished;
			Recorder.Log("yielded " + count);
		}
	}

	// Runs many short coroutines whose managed objects are dropped at once.
	public class ManyShort : MonoBehaviour
	{
		public void StartMany(int count)
		{
			for (int i = 0; i < count; ++i)
				RunCoroutine(Short());
		}

		IEnumerator Short()
		{
			yield return null;
		}
	}

	// Coroutines that yield null forever, for the resume benchmark.
	public class NullYielder : MonoBehaviour
	{
		public void StartYielding(int count)
		{
			for (int i = 0; i < count; ++i)
				RunCoroutine(Loop());
		}

		IEnumerator Loop()
		{
			while (true)
				yield return null;
		}
	}

	// Throws in its second step; the next coroutine goes on.
	public class ThrowingCoroutine : MonoBehaviour
	{
		IEnumerator Start()
		{
			yield return null;
			throw new System.InvalidOperationException("step failed");
		}
	}

	// Stops when its game object goes inactive, not when it is disabled.
	public class KeepsRunning : MonoBehaviour
	{
		IEnumerator Start()
		{
			while (true)
			{
				Recorder.Log("tick");
				yield return null;
			}
		}
	}
}
