using System;
using System.Collections;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Identity, lifetime and search of engine objects as scripts see them.
	public class ObjectTests : IDisposable
	{
		GameObject made;

		public void Dispose()
		{
			Object.DestroyImmediate(made);
		}

		static DestroyProbe ProbeOn(string name)
		{
			foreach (Object found in Object.FindObjectsOfType(typeof(DestroyProbe)))
				if (found.name == name) return (DestroyProbe)found;
			throw new CheckFailure("no DestroyProbe on " + name);
		}

		public void TestEqualityTreatsDestroyedObjectsAsNull()
		{
			GameObject live = new GameObject("live");
			GameObject destroyed = new GameObject("destroyed");
			GameObject alsoDestroyed = new GameObject("also destroyed");
			Object.DestroyImmediate(destroyed);
			Object.DestroyImmediate(alsoDestroyed);
			made = live;
			GameObject none = null;
			GameObject sameLive = live;
			var cases = new[] {
				new { what = "live == null", actual = live == null, expected = false },
				new { what = "live != null", actual = live != null, expected = true },
				new { what = "(bool)live", actual = (bool)live, expected = true },
				new { what = "live == itself", actual = live == sameLive, expected = true },
				new { what = "live.Equals(null)", actual = live.Equals(null), expected = false },
				new { what = "live.Equals(\"live\")", actual = live.Equals("live"), expected = false },
				new { what = "live == destroyed", actual = live == destroyed, expected = false },
				new { what = "destroyed == null", actual = destroyed == null, expected = true },
				new { what = "destroyed != null", actual = destroyed != null, expected = false },
				new { what = "(bool)destroyed", actual = (bool)destroyed, expected = false },
				new { what = "destroyed.Equals(null)", actual = destroyed.Equals(null), expected = true },
				new { what = "destroyed.Equals(a string)", actual = destroyed.Equals("destroyed"), expected = true },
				new { what = "destroyed == alsoDestroyed", actual = destroyed == alsoDestroyed, expected = true },
				new { what = "destroyed == none", actual = destroyed == none, expected = true },
				new { what = "(bool)none", actual = (bool)none, expected = false },
				new { what = "none == null", actual = none == null, expected = true },
				new { what = "reference of destroyed is null", actual = ReferenceEquals(destroyed, null), expected = false },
			};
			foreach (var c in cases) Check.Equal(c.expected, c.actual, c.what);
			Check.Equal("null", destroyed.ToString(), "ToString of a destroyed object");
			Check.Equal("live (KorvoEngine.GameObject)", live.ToString(), "ToString of a live object");
			Check.Equal(live.GetInstanceID(), live.GetHashCode(), "hash code is the instance id");
			Check.Throws<NullReferenceException>(() => destroyed.name.GetHashCode(), "name of a destroyed object");
		}

		public IEnumerator TestDestroyWithNoDelayDisablesTheBehaviourAtOnceAndDestroysItAfterTheFrame()
		{
			foreach (float delay in new[] { 0.0f, -1.0f })
			{
				DestroyProbe probe = ProbeOn(delay == 0.0f ? "Destroy Behaviour" : "Destroy Late");
				Check.True(probe.enabled, "enabled before Destroy");
				Object.Destroy(probe, delay);
				Check.True(!probe.enabled, "disabled at once with delay " + delay);
				Object.Destroy(probe, delay);
				Object.Destroy(null, delay);
				Check.True(probe != null, "still alive in the frame of Destroy with delay " + delay);
				yield return null;
				yield return null;
				Check.True(probe == null, "destroyed after the frame with delay " + delay);
			}
		}

		public IEnumerator TestDestroyWithADelayWaitsForIt()
		{
			GameObject target = new GameObject("delayed", typeof(UpdateCounter));
			UpdateCounter counter = (UpdateCounter)target.GetComponent(typeof(UpdateCounter));
			made = target;
			yield return null;
			Object.Destroy(target, 0.25f);
			Check.True(counter.enabled, "a delay keeps the behaviours enabled");
			int updates = counter.updates;
			yield return null;
			Check.True(target != null, "alive in the next frame");
			yield return new WaitForSeconds(0.1f);
			Check.True(target != null, "alive before the delay has passed");
			Check.True(counter.updates > updates, "still updated during the delay");
			yield return new WaitForSeconds(0.3f);
			yield return null;
			Check.True(target == null, "destroyed after the delay");
		}

		public IEnumerator TestDestroyOfAGameObjectDisablesTheBehavioursOneLevelDown()
		{
			DestroyProbe parent = ProbeOn("Destroy Parent");
			DestroyProbe child = ProbeOn("Destroy Child");
			DestroyProbe grandchild = ProbeOn("Destroy Grandchild");
			Object.Destroy(parent.gameObject);
			Check.True(!parent.enabled, "the game object's own behaviour is disabled");
			Check.True(!child.enabled, "a direct child's behaviour is disabled");
			Check.True(grandchild.enabled, "a grandchild's behaviour stays enabled");
			yield return null;
			yield return null;
			Check.True(parent == null && child == null && grandchild == null, "the hierarchy is gone after the frame");
		}

		public void TestFindObjectsOfTypeKeepsLiveSceneObjectsOfTheClassInInstanceIdOrder()
		{
			Object[] probes = Object.FindObjectsOfType(typeof(FindProbe));
			string names = "";
			for (int i = 0; i < probes.Length; ++i)
			{
				names += (i > 0 ? ", " : "") + probes[i].name;
				Check.True(probes[i] is FindProbe, "element class");
				if (i > 0) Check.True(probes[i - 1].GetInstanceID() < probes[i].GetInstanceID(), "ascending instance ids");
			}
			// The inactive game object's script is left out; the disabled one and
			// the subclass stay.
			Check.Equal(3, probes.Length, "FindProbe count (" + names + ")");
			Check.True(names.Contains("Find Active") && names.Contains("Find Disabled") && names.Contains("Find Child Class"),
				"found " + names);
			Check.True(Object.FindObjectsOfType(typeof(FindProbe)) is FindProbe[], "the array's element class is the type");

			Object[] children = Object.FindObjectsOfType(typeof(FindProbeChild));
			Check.Equal(1, children.Length, "FindProbeChild count");
			Check.Equal("Find Child Class", children[0].name, "subclass search");

			foreach (Object found in Object.FindObjectsOfType(typeof(GameObject)))
				Check.True(found.name != "Find Inactive", "an inactive game object is not found");
			Check.True(Object.FindObjectsOfType(typeof(string)) == null, "a type that is no engine object gives null");
			Check.True(Object.FindObjectsOfType(null) == null, "a null type gives null");
			Check.True(Object.FindFirstObjectOfType(typeof(TestAsset)) == null, "nothing of the type gives null");
		}

		public void TestScriptableObjectMadeWithNewWorks()
		{
			TestAsset asset = new TestAsset();
			try
			{
				Check.True(asset != null, "the new object is live");
				Check.True(asset.GetInstanceID() != 0, "it has an instance id");
				Check.Equal(7, asset.value, "its field initialiser ran");
				asset.name = "made with new";
				Check.Equal("made with new", asset.name, "its name");
				Check.Equal("made with new (KorvoEngineTests.TestAsset)", asset.ToString(), "ToString names the script class");
				Object[] found = Object.FindObjectsOfType(typeof(TestAsset));
				Check.Equal(1, found.Length, "FindObjectsOfType finds it");
				Check.Same(asset, found[0], "as the same wrapper");
			}
			finally
			{
				Object.DestroyImmediate(asset);
			}
			Check.True(asset == null, "DestroyImmediate destroys it");
		}
	}
}
