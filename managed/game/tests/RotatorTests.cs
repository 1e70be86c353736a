using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The cube's touch rotation stepped by hand on a stand-in cube (the
	// component is switched off after its start so the real pointer does
	// not step it too).
	public class RotatorTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		bool playing;

		public void Dispose()
		{
			CGameManager.s_Playing = playing;
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		IEnumerator Make(Action<CCubeRotator> test)
		{
			playing = CGameManager.s_Playing;
			GameObject o = new GameObject("Rotator Test");
			made.Add(o);
			CCubeRotator r = o.AddComponent(typeof(CCubeRotator)) as CCubeRotator;
			yield return null;
			r.enabled = false;
			GameObject cube = new GameObject("Rotator Test Cube");
			made.Add(cube);
			r.m_Cube = cube.transform;
			Check.True(CModeController.s_MainCamera != null, "the scene's main camera");
			CGameManager.s_Playing = true;
			test(r);
		}

		public IEnumerator TestTheSpinDecaysAfterReleaseAndStops()
		{
			return Make(delegate(CCubeRotator r) {
				r.m_PreviousBall = new Vector3(0F, 0F, 3F);
				r.m_CurrentBall = new Vector3(0.1F, 0F, 3F);
				Vector3 v = new Vector3(0.001F, 0F, 0F);
				r.m_AngularVelocity = v;
				Quaternion last = r.m_Rotation;
				int steps = 0;
				while (Vector3.Length(r.m_AngularVelocity) > 0F && steps < 100)
				{
					r.Step(false, Vector3.zero, 0.02F);
					++steps;
					v = v * 0.9F;
					if (Vector3.Length(v) < 0.00001F) v = Vector3.zero;
					Check.Equal(v.x, r.m_AngularVelocity.x, "step " + steps + ": shrunk by 0.9");
					Check.True(r.m_Cube.rotation == r.m_Rotation, "the cube takes the rotation");
					last = r.m_Rotation;
				}
				// 0.001 · 0.9^43 > 0.00001 > 0.001 · 0.9^44.
				Check.Equal(44, steps, "frames until it snaps to rest");
				r.Step(false, Vector3.zero, 0.02F);
				Check.True(last.x == r.m_Rotation.x && last.y == r.m_Rotation.y && last.z == r.m_Rotation.z &&
					last.w == r.m_Rotation.w, "at rest the rotation stays");
				Check.True(!r.IsDragging, "released");
			});
		}

		public IEnumerator TestAPointerHeldStillAddsNothing()
		{
			return Make(delegate(CCubeRotator r) {
				Vector3 p = new Vector3(100F, 80F, 0F);
				r.Step(true, p, 0.02F);
				Check.True(r.IsDragging, "a drag begins");
				Check.Equal(0F, Vector3.Length(r.m_AngularVelocity), "the first frame of a drag adds nothing");
				r.Step(true, p + new Vector3(40F, 0F, 0F), 0.02F);
				Vector3 v = r.m_AngularVelocity;
				Check.True(Vector3.Length(v) > 0F, "a move spins");
				r.Step(true, p + new Vector3(40F, 0F, 0F), 0.02F);
				Check.Near(v * 0.9F, r.m_AngularVelocity, 1e-9F, "held still: only the damping");
				r.StopDrag();
				Check.True(!r.IsDragging, "StopDrag");
			});
		}

		// The rotation is the cube's own under its parent: under a turned one
		// (the AR target) the same spin turns it in the world as it does alone.
		public IEnumerator TestUnderATurnedParentTheSpinTurnsTheCubeAsOnScreen()
		{
			return Make(delegate(CCubeRotator r) {
				Vector3 v = new Vector3(0.02F, 0.01F, 0.005F);
				r.m_PreviousBall = new Vector3(0F, 0F, 3F);
				r.m_CurrentBall = new Vector3(0.1F, 0.05F, 3F);
				r.m_AngularVelocity = v;
				r.Step(false, Vector3.zero, 0.02F);
				Quaternion alone = r.m_Cube.rotation;
				Check.True(alone != Quaternion.identity, "the spin turns the cube");
				GameObject holder = new GameObject("Rotator Test Holder");
				made.Add(holder);
				holder.transform.rotation = Quaternion.Euler(0F, 90F, 30F);
				r.m_Cube.parent = holder.transform;
				r.Reset();
				r.m_AngularVelocity = v;
				r.Step(false, Vector3.zero, 0.02F);
				Quaternion expected = alone * holder.transform.rotation;
				foreach (Vector3 axis in new Vector3[] { new Vector3(1F, 0F, 0F), new Vector3(0F, 1F, 0F), new Vector3(0F, 0F, 1F) })
					Check.Near(expected * axis, r.m_Cube.rotation * axis, 1e-5F, "the world turn of axis " + axis);
			});
		}

		public IEnumerator TestNothingTurnsOutsidePlay()
		{
			return Make(delegate(CCubeRotator r) {
				CGameManager.s_Playing = false;
				r.m_Cube.rotation = Quaternion.Euler(10F, 0F, 0F);
				r.Step(true, new Vector3(100F, 80F, 0F), 0.02F);
				r.Step(true, new Vector3(200F, 80F, 0F), 0.02F);
				Check.Equal(0F, Vector3.Length(r.m_AngularVelocity), "no spin");
				Check.True(!r.IsDragging, "no drag");
				Check.True(Quaternion.Euler(10F, 0F, 0F) == r.m_Cube.rotation, "the cube keeps its rotation");
			});
		}

		public IEnumerator TestSensitivityFollowsThePreference()
		{
			return Make(delegate(CCubeRotator r) {
				float saved = PlayerPrefs.GetFloat(CGameLiterals.RotationSensitivityKey, 1F);
				try
				{
					float[][] rows = { new float[] { 0F, 5F }, new float[] { 0.5F, 10F }, new float[] { 1F, 15F } };
					foreach (float[] row in rows)
					{
						PlayerPrefs.SetFloatOrRaise(CGameLiterals.RotationSensitivityKey, row[0]);
						r.m_AngularVelocity = Vector3.one;
						r.Reset();
						Check.Equal(row[1], r.m_Sensitivity, "sensitivity at " + row[0]);
						Check.Equal(0F, Vector3.Length(r.m_AngularVelocity), "Reset stops the spin");
					}
				}
				finally
				{
					PlayerPrefs.SetFloatOrRaise(CGameLiterals.RotationSensitivityKey, saved);
				}
			});
		}
	}
}
