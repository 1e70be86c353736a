using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The base of script components. Instances are made by the engine when a
	// script component is loaded or added; one made with new has no native side.
	public class MonoBehaviour : Behaviour
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern MonoBehaviour();

		// Calls the parameterless method of that name after time seconds.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void Invoke(string methodName, float time);

		// As Invoke, then again every repeatRate seconds until cancelled.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void InvokeRepeating(string methodName, float time, float repeatRate);

		// Removes every pending invoke of that name of this behaviour.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void CancelInvoke(string methodName);

		// Runs the enumerator as a coroutine of this behaviour; null when it
		// ended in its first step.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

		public Coroutine RunCoroutine(IEnumerator routine)
		{
			return StartCoroutine_Auto(routine);
		}

		public extern bool useGUILayout
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static void PrintToLog(object message)
		{
			Debug.ReportInfo(message);
		}
	}

	// A script object without game object; its native side is made by its
	// constructor.
	public class ScriptableObject : Object
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern ScriptableObject();
	}

	// The error that engine calls raise for misuse.
	public class KorvoException : Exception
	{
		public KorvoException() : base() {}
		public KorvoException(string message) : base(message) {}
		public KorvoException(string message, Exception innerException) : base(message, innerException) {}
	}
}
