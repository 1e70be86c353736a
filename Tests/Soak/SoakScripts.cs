using System;
using System.Collections;
using System.IO;
using KorvoEngine;

namespace KorvoSoak
{
	// Makes one churner every frame and, at the frames it is asked about,
	// logs the managed heap after a full collection and the resident size.
	public class SoakDriver : MonoBehaviour
	{
		int frame;

		void Update()
		{
			frame++;
			new GameObject("churner").AddComponentTyped<Churner>();
			if (frame == 1000 || frame == 5000 || frame == 20000)
				Report();
		}

		void Report()
		{
			long heap = GC.GetTotalMemory(true);
			string[] pages = File.ReadAllText("/proc/self/statm").Split(' ');
			long residentKilobytes = long.Parse(pages[1]) * 4;
			Debug.ReportInfo("Soak frame " + frame + ": managed heap " + heap + " bytes, resident " +
			                 residentKilobytes + " kB; " + Churner.ticks + " invokes and " + Churner.waits +
			                 " coroutines ran, " + Churner.destroyed + " churners destroyed");
		}
	}

	// Creates, yields, invokes and destroys objects in every lifecycle
	// message, and destroys its own object in its sixth Update.
	public class Churner : MonoBehaviour
	{
		public static int ticks, waits, destroyed;
		int updates;

		void Awake() { Churn("awake"); }
		void OnEnable() { Churn("enable"); }
		void Start() { Churn("start"); }
		void FixedUpdate() { Churn("fixed"); }
		void LateUpdate() { Churn("late"); }
		void OnDisable() { Make("disable"); }
		void OnDestroy()
		{
			Make("destroy");
			destroyed++;
		}

		void Update()
		{
			Churn("update");
			if (++updates == 6)
				Destroy(gameObject);
		}

		static void Make(string where)
		{
			Destroy(new GameObject(where + " now"));
			Destroy(new GameObject(where + " later"), 0.05f);
		}

		void Churn(string where)
		{
			Make(where);
			Invoke("Tick", 0.02f);
			RunCoroutine(Waits());
		}

		void Tick()
		{
			Destroy(new GameObject("tick"));
			ticks++;
		}

		IEnumerator Waits()
		{
			yield return null;
			yield return new WaitForSeconds(0.02f);
			Destroy(new GameObject("waited"));
			waits++;
		}
	}
}
