using System;
using System.Collections;
using KorvoEngine;

namespace KorvoTests
{
	// Logs every lifecycle call with its game object's name.
	public class Lifecycle : MonoBehaviour
	{
		public Lifecycle() { Recorder.Log("ctor"); }
		void Awake() { Recorder.Log(name + ".Awake"); }
		void OnEnable() { Recorder.Log(name + ".OnEnable"); }
		void Start() { Recorder.Log(name + ".Start"); }
		void FixedUpdate() { Recorder.Log(name + ".FixedUpdate"); }
		void Update() { Recorder.Log(name + ".Update"); }
		void LateUpdate() { Recorder.Log(name + ".LateUpdate"); }
		void OnDisable() { Recorder.Log(name + ".OnDisable"); }
		void OnDestroy() { Recorder.Log(name + ".OnDestroy"); }
	}

	// Without OnEnable its Awake is deferred like Start.
	public class AwakeOnly : MonoBehaviour
	{
		void Awake() { Recorder.Log(name + ".Awake"); }
		void Start() { Recorder.Log(name + ".Start"); }
		void OnDisable() { Recorder.Log(name + ".OnDisable"); }
		void OnDestroy() { Recorder.Log(name + ".OnDestroy"); }
	}

	// Receives messages by name.
	public class Receiver : MonoBehaviour
	{
		void Ping(string text) { Recorder.Log(name + ".Ping:" + text); }
		void Count(float value) { Recorder.Log(name + ".Count:" + value); }
		void Reflect(Receiver other) { Recorder.Log(name + ".Reflect:" + other.name); }
		void OnApplicationPause(object paused) { Recorder.Log(name + ".Pause:" + paused.GetType().Name + "=" + paused); }
		void OnLevelWasLoaded(int level) { Recorder.Log(name + ".Level:" + level); }
		void OnJointBreak(object force) { Recorder.Log(name + ".Break:" + force.GetType().Name + "=" + force); }
		void SendToSelf() { SendMessage("Ping", "self"); }
	}

	// Throws in its own one-line Update.
	public class Thrower : MonoBehaviour
	{
		void Update() { throw new InvalidOperationException("update failed 3"); }
	}

	// Invokes by name.
	public class Invoker : MonoBehaviour
	{
		void Fire() { Recorder.Log(name + ".Fire"); }
		void Tick() { Recorder.Log(name + ".Tick"); }
		void WithParameter(int x) { Recorder.Log(name + ".WithParameter"); }
		void InvokeFireNow() { Invoke("Fire", 0f); }
		void InvokeFireLater() { Invoke("Fire", 0.05f); }
		void InvokeParameterMethod() { Invoke("WithParameter", 0f); }
		void RepeatTick() { InvokeRepeating("Tick", 0f, 0.02f); }
		void RepeatAtLimit() { TryRepeat(0.00001f); }
		void RepeatAboveLimit() { TryRepeat(0.00002f); }
		void RepeatNegative() { TryRepeat(-1f); }
		void CancelTick() { CancelInvoke("Tick"); }
		void CancelFire() { CancelInvoke("Fire"); }
		void TryRepeat(float rate)
		{
			try
			{
				InvokeRepeating("Tick", 1000f, rate);
				Recorder.Log("accepted");
			}
			catch (KorvoException e)
			{
				Recorder.Log("raised:" + e.Message);
			}
		}
	}

	// Scriptable object with the callbacks it gets at creation.
	public class Settings : ScriptableObject
	{
		void OnEnable() { Recorder.Log("Settings.OnEnable"); }
		void Awake() { Recorder.Log("Settings.Awake"); }
	}

	public static class SettingsMaker
	{
		public static void Make() { Settings made = new Settings(); Recorder.Log("made:" + (made != null)); }
	}

	// Records the thread it wakes up on; its field names another probe, which
	// a level's read follows while this one is read.
	public class ThreadProbe : MonoBehaviour
	{
		public ThreadProbe other;
		private static int s_MainThread;

		public static void RecordMainThread() { s_MainThread = System.Threading.Thread.CurrentThread.ManagedThreadId; }

		private static string Where()
		{
			return System.Threading.Thread.CurrentThread.ManagedThreadId == s_MainThread ? "main" : "loading";
		}

		void Awake() { Recorder.Log(name + ".Awake." + Where()); }
		void OnEnable() { Recorder.Log(name + ".OnEnable." + Where() + (other != null ? ".other:" + other.name : "")); }
	}
}
