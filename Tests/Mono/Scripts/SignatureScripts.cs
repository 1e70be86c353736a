using System;
using System.Collections;
using KorvoEngine;

namespace KorvoTests
{
	// Every method has a signature the engine refuses (or, where noted, takes).
	public class BadSignatures : MonoBehaviour
	{
		IEnumerator Update() { yield return null; }
		void Awake(int x) {}
		void OnTriggerEnter(int x) {}
		void OnBecameVisible(int x) {}
		void OnApplicationFocus(bool focus, int extra) {}
		void OnRenderImage(RenderTexture source) {}
		// Accepted: a coroutine Start.
		IEnumerator Start() { yield return null; }
	}

	public class GoodSignatures : MonoBehaviour
	{
		void Start() {}
		void OnTriggerEnter(Component other) {}
		void OnApplicationPause(object paused) {}
		void OnCollisionStay() {}
		void OnCollisionEnter() {}
		void OnRenderImage(RenderTexture source, RenderTexture destination) {}
	}

	public class BaseScript : MonoBehaviour
	{
		public virtual void Shared() { Recorder.Log("base"); }
		public void OnlyInBase() {}
	}

	public class DerivedScript : BaseScript
	{
		public new void Shared() { Recorder.Log("derived"); }
	}

	public abstract class AbstractScript : MonoBehaviour
	{
	}

	public class NotAScript
	{
	}
}
