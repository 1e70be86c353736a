using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// What the self-destroying behaviours below saw, in order.
	public static class SelfDestructionLog
	{
		public static List<string> seen = new List<string>();

		public static void Note(MonoBehaviour who, string what)
		{
			seen.Add(who.GetType().Name + "." + what);
		}
	}

	public class DestroyInAwake : MonoBehaviour
	{
		void Awake() { SelfDestructionLog.Note(this, "Awake"); Object.DestroyImmediate(gameObject); }
		void Start() { SelfDestructionLog.Note(this, "Start"); }
		void Update() { SelfDestructionLog.Note(this, "Update"); }
	}

	public class DestroyInAwakeWithEnable : MonoBehaviour
	{
		void Awake() { SelfDestructionLog.Note(this, "Awake"); Object.DestroyImmediate(gameObject); }
		void OnEnable() { SelfDestructionLog.Note(this, "OnEnable"); }
		void Start() { SelfDestructionLog.Note(this, "Start"); }
	}

	public class DestroyInEnable : MonoBehaviour
	{
		void OnEnable() { SelfDestructionLog.Note(this, "OnEnable"); Object.DestroyImmediate(gameObject); }
		void Start() { SelfDestructionLog.Note(this, "Start"); }
		void Update() { SelfDestructionLog.Note(this, "Update"); }
	}

	public class DestroyInStart : MonoBehaviour
	{
		void Start() { SelfDestructionLog.Note(this, "Start"); Object.DestroyImmediate(gameObject); }
		void Update() { SelfDestructionLog.Note(this, "Update"); }
		void FixedUpdate() { SelfDestructionLog.Note(this, "FixedUpdate"); }
	}

	public class DestroyInStartCoroutine : MonoBehaviour
	{
		IEnumerator Start()
		{
			SelfDestructionLog.Note(this, "Start");
			yield return null;
			SelfDestructionLog.Note(this, "Start resumed");
			Object.DestroyImmediate(gameObject);
			yield return null;
			SelfDestructionLog.Note(this, "after its destruction");
		}
	}

	public class DestroyInDisable : MonoBehaviour
	{
		void OnDisable() { SelfDestructionLog.Note(this, "OnDisable"); Object.DestroyImmediate(gameObject); }
		void Update() { }
	}

	public class DestroyInUpdate : MonoBehaviour
	{
		void Update() { SelfDestructionLog.Note(this, "Update"); Object.DestroyImmediate(gameObject); }
		void LateUpdate() { SelfDestructionLog.Note(this, "LateUpdate"); }
	}

	// An ordinary invoke, which must still run after each case.
	public class InvokeWitness : MonoBehaviour
	{
		public bool ran;
		void Mark() { ran = true; }
	}

	// Behaviours that destroy their own game object at once inside each of
	// their lifecycle messages: the engine finds them gone and goes on; the
	// delayed calls of the game still run.
	public class SelfDestructionTests : IDisposable
	{
		GameObject witness;

		public void Dispose()
		{
			if (witness != null) Object.DestroyImmediate(witness);
		}

		// Case: how the behaviour is made to reach its message; then the
		// messages it must have seen.
		class Case
		{
			public string name;
			public Func<IEnumerator> run;
			public string[] expected;
		}

		static GameObject Add(Type type, string name)
		{
			GameObject owner = new GameObject(name);
			owner.AddComponent(type);
			return owner;
		}

		static IEnumerator AddAndWait(Type type)
		{
			GameObject owner = Add(type, type.Name);
			for (int frame = 0; frame < 3 && owner != null; ++frame) yield return null;
		}

		// Added after a fixed step, so that its first per-frame call (the
		// next fixed step or the update pass) comes before any delayed-call
		// pass that would run the start call.
		static IEnumerator AddAfterFixedStep(Type type)
		{
			yield return new WaitForFixedUpdate();
			GameObject owner = Add(type, type.Name);
			for (int frame = 0; frame < 3 && owner != null; ++frame) yield return null;
		}

		static IEnumerator Disable()
		{
			GameObject owner = Add(typeof(DestroyInDisable), "disabled");
			yield return null;
			((MonoBehaviour)owner.GetComponent(typeof(DestroyInDisable))).enabled = false;
			yield return null;
		}

		static IEnumerator Deactivate()
		{
			GameObject owner = Add(typeof(DestroyInDisable), "deactivated");
			yield return null;
			owner.active = false;
			yield return null;
		}

		public IEnumerator TestEachLifecycleMessageMayDestroyItsOwnGameObject()
		{
			Case[] cases = {
				new Case { name = "Awake", run = () => AddAndWait(typeof(DestroyInAwake)),
					expected = new[] { "DestroyInAwake.Awake" } },
				new Case { name = "Awake before OnEnable", run = () => AddAndWait(typeof(DestroyInAwakeWithEnable)),
					expected = new[] { "DestroyInAwakeWithEnable.Awake" } },
				new Case { name = "OnEnable", run = () => AddAndWait(typeof(DestroyInEnable)),
					expected = new[] { "DestroyInEnable.OnEnable" } },
				new Case { name = "Start, delayed", run = () => AddAndWait(typeof(DestroyInStart)),
					expected = new[] { "DestroyInStart.Start" } },
				new Case { name = "Start, at the first per-frame call", run = () => AddAfterFixedStep(typeof(DestroyInStart)),
					expected = new[] { "DestroyInStart.Start" } },
				new Case { name = "Start as a coroutine", run = () => AddAndWait(typeof(DestroyInStartCoroutine)),
					expected = new[] { "DestroyInStartCoroutine.Start", "DestroyInStartCoroutine.Start resumed" } },
				new Case { name = "OnDisable, by disabling", run = Disable,
					expected = new[] { "DestroyInDisable.OnDisable" } },
				new Case { name = "OnDisable, by deactivating", run = Deactivate,
					expected = new[] { "DestroyInDisable.OnDisable" } },
				// Added after the update pass, it hears the late update first;
				// none after its destruction in "Update".
				new Case { name = "Update", run = () => AddAndWait(typeof(DestroyInUpdate)),
					expected = new[] { "DestroyInUpdate.LateUpdate", "DestroyInUpdate.Update" } },
			};
			witness = new GameObject("invoke witness");
			InvokeWitness mark = (InvokeWitness)witness.AddComponent(typeof(InvokeWitness));
			foreach (Case c in cases)
			{
				SelfDestructionLog.seen.Clear();
				IEnumerator steps = c.run();
				while (steps.MoveNext()) yield return steps.Current;
				Check.Equal(String.Join(", ", c.expected), String.Join(", ", SelfDestructionLog.seen.ToArray()), c.name);
				mark.ran = false;
				mark.Invoke("Mark", 0.0f);
				for (int frame = 0; frame < 3 && !mark.ran; ++frame) yield return null;
				Check.True(mark.ran, c.name + ": a later invoke still runs");
			}
		}
	}
}
