using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// A touch picker that counts its touch-began steps instead of casting.
	public class TouchInputProbe : CTouchInput
	{
		public int began;
		public override void OnTouchBegan(Vector3 screenPoint) { ++began; }
	}

	// Touch picking: the phases of one finger, the mouse fallback, and the
	// targets among real ray hits on boxes far from the scene.
	public class TouchInputTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		T Add<T>(string name) where T : Component
		{
			GameObject o = new GameObject(name);
			made.Add(o);
			T c = o.AddComponent(typeof(T)) as T;
			return c;
		}

		public IEnumerator TestOneFingersPhasesAndTheMouseFallback()
		{
			TouchInputProbe t = Add<TouchInputProbe>("Touch Test");
			yield return null;
			t.enabled = false;
			Check.True(t.Audio != null, "start-up adds an audio source");
			// phase, expected m_Phase, m_State, touch-began calls
			object[][] rows = {
				new object[] { TouchPhase.Began, 0, 0, 1 },
				new object[] { TouchPhase.Moved, 1, 1, 1 },
				new object[] { TouchPhase.Stationary, 2, 2, 1 },
				new object[] { TouchPhase.Ended, 3, 2, 1 },
				new object[] { TouchPhase.Canceled, 4, 2, 1 },
			};
			foreach (object[] row in rows)
			{
				t.Dispatch(1, (TouchPhase)row[0], Vector3.zero, false, false, false);
				Check.Equal((int)row[1], t.m_Phase, row[0] + ": phase");
				Check.Equal((int)row[2], t.m_State, row[0] + ": state");
				Check.Equal((int)row[3], t.began, row[0] + ": touch-began calls");
			}
			// Two fingers: their phases are ignored, the mouse decides.
			t.Dispatch(2, TouchPhase.Began, Vector3.zero, false, true, false);
			Check.Equal(4, t.m_Phase, "two fingers keep the phase");
			Check.Equal(1, t.m_State, "two fingers: the held mouse moves");
			Check.Equal(1, t.began, "two fingers began nothing");
			t.Dispatch(2, TouchPhase.Stationary, Vector3.zero, true, true, false);
			Check.Equal(2, t.began, "the pressed mouse begins a touch");
			Check.Equal(1, t.m_State, "and the state is not rested");
			t.Dispatch(0, TouchPhase.Began, Vector3.zero, false, false, true);
			Check.Equal(2, t.began, "the released mouse begins nothing");
			// Mode 1 idles, other modes do nothing.
			t.m_Mode = 2;
			t.Dispatch(1, TouchPhase.Began, Vector3.zero, true, false, false);
			Check.Equal(2, t.began, "mode 2 does nothing");
			Check.Equal(4, t.m_Phase, "mode 2 keeps the phase");
		}

		public IEnumerator TestTheLastNamedTaggedHitIsTheTarget()
		{
			Vector3 origin = new Vector3(-4000F, 0F, 0F);
			string[] names = { CGameLiterals.TouchTargetNames[0], CGameLiterals.TouchTargetNames[1],
				CGameLiterals.TouchTargetNames[1], "Touch Test Other" };
			bool[] tagged = { true, true, false, true };
			for (int i = 0; i < names.Length; ++i)
			{
				GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
				made.Add(box);
				box.name = names[i];
				if (tagged[i]) box.tag = CGameLiterals.TouchTag;
				box.transform.position = origin + new Vector3(0F, 0F, 5F + 5F * i);
			}
			CTouchInput t = Add<CTouchInput>("Touch Test");
			yield return new WaitForFixedUpdate();
			t.enabled = false;
			RaycastHit[] all = Physics.RaycastAll(new Ray(origin, Vector3.axisZ), CGameLiterals.TouchDistance);
			Check.Equal(4, all.Length, "the ray meets the four boxes");
			RaycastHit[] a = Only(all, 0), b = Only(all, 1), untaggedB = Only(all, 2), other = Only(all, 3);

			t.m_Target = 0;
			t.Pick(new RaycastHit[] { a[0], b[0] });
			Check.Equal(1, t.m_Target, "A then B: B");
			t.Pick(new RaycastHit[] { b[0], a[0] });
			Check.Equal(0, t.m_Target, "B then A: A");
			t.Pick(new RaycastHit[] { untaggedB[0], other[0] });
			Check.Equal(0, t.m_Target, "an untagged target's name and a tagged other name leave the target");
			t.m_Target = 1;
			t.Pick(new RaycastHit[] { a[0], untaggedB[0] });
			Check.Equal(0, t.m_Target, "the untagged B after A does not override it");
			t.Pick(null);
			Check.Equal(0, t.m_Target, "no hits");
		}

		static RaycastHit[] Only(RaycastHit[] hits, int index)
		{
			float z = 5F + 5F * index;
			List<RaycastHit> found = new List<RaycastHit>();
			foreach (RaycastHit h in hits)
				if (Mathf.Abs(h.transform.position.z - z) < 0.01F) found.Add(h);
			Check.Equal(1, found.Count, "one hit on box " + index);
			return found.ToArray();
		}
	}
}
