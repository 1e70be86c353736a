using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class TransformTests : IDisposable
	{
		readonly GameObject owner = new GameObject("transform owner");

		public void Dispose()
		{
			Object.DestroyImmediate(owner);
		}

		static void Unchanged(Quaternion expected, Quaternion actual, string what)
		{
			Check.True(expected.x == actual.x && expected.y == actual.y && expected.z == actual.z && expected.w == actual.w,
				what + ": expected " + expected + ", got " + actual);
		}

		public void TestLookAtItsOwnPositionOrADestroyedTargetLeavesTheRotation()
		{
			Transform t = owner.transform;
			t.position = new Vector3(1, 2, 3);
			t.rotation = Quaternion.Euler(10, 20, 30);
			Quaternion before = t.rotation;
			t.LookAt(new Vector3(1, 2, 3));
			Unchanged(before, t.rotation, "looking at its own position");
			GameObject target = new GameObject("target");
			target.transform.position = new Vector3(1, 2, 10);
			Transform targetTransform = target.transform;
			Object.DestroyImmediate(target);
			t.LookAt(targetTransform);
			Unchanged(before, t.rotation, "looking at a destroyed target");
			t.LookAt(new Vector3(1, 2, 13));
			Check.Near(new Vector3(0, 0, 1), t.forwardAxis, 1e-5f, "looking along z");
			t.LookAt(new Vector3(1, 12, 3));
			Check.Near(new Vector3(0, 1, 0), t.forwardAxis, 1e-5f, "looking straight up");
		}

		public void TestGetChildOutOfRangeRaises()
		{
			GameObject child = new GameObject("only child");
			child.transform.parent = owner.transform;
			Check.Same(child.transform, owner.transform.GetChild(0), "the one child");
			foreach (int index in new[] { -1, 1, int.MaxValue })
				Check.Throws<KorvoException>(() => owner.transform.GetChild(index), "Transform child out of bounds",
					"GetChild(" + index + ")");
			Check.Throws<KorvoException>(() => child.transform.GetChild(0), "Transform child out of bounds", "no children");
		}

		public void TestTheEnumeratorSeesChildrenAddedDuringTheLoop()
		{
			new GameObject("first").transform.parent = owner.transform;
			int visited = 0;
			foreach (Transform child in owner.transform)
			{
				if (++visited == 1) new GameObject("second").transform.parent = owner.transform;
				Check.True(child != null, "child " + visited);
			}
			Check.Equal(2, visited, "the count is read at every step");
		}
	}
}
