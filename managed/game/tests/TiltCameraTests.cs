using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The tilt camera stepped by hand on a camera of the test's own (switched
	// off after its start so the real accelerometer does not step it too).
	public class TiltCameraTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		IEnumerator Make(Action<CTiltCamera> test)
		{
			GameObject o = new GameObject("Tilt Test Camera");
			made.Add(o);
			o.transform.position = new Vector3(1F, 2F, -9F);
			Camera cam = o.AddComponent(typeof(Camera)) as Camera;
			cam.enabled = false;
			CTiltCamera t = o.AddComponent(typeof(CTiltCamera)) as CTiltCamera;
			yield return null;
			t.enabled = false;
			Check.Near(new Vector3(1F, 2F, -9F), t.m_StartPosition, 0F, "the rest position is the camera's at start-up");
			Check.Near(t.m_FilterTime / t.m_FilterScale, t.m_FilterFactor, 0F, "the filter factor");
			test(t);
		}

		// orientation, a, c, expected v (straight from the orientation table,
		// with the mended row: any other orientation, face up, a.x − c.x).
		static readonly object[][] s_Rows = {
			new object[] { 3, new Vector3(0.3F, 0.2F, 0.5F), new Vector3(0.1F, -0.1F, 0.6F), new Vector2(-0.3F, 0.2F) },
			new object[] { 3, new Vector3(0.3F, 0.2F, -0.5F), new Vector3(0.1F, -0.1F, 0.6F), new Vector2(0.3F, -0.2F) },
			new object[] { 1, new Vector3(0.3F, 0.2F, 0.5F), new Vector3(0.1F, -0.1F, 0.6F), new Vector2(0.3F, 0.2F) },
			new object[] { 4, new Vector3(0.3F, 0.2F, -0.5F), new Vector3(0.1F, -0.1F, 0.6F), new Vector2(-0.3F, 0.2F) },
		};

		public IEnumerator TestEachOrientationRowAndItsRest()
		{
			return Make(delegate(CTiltCamera t) {
				foreach (object[] row in s_Rows)
				{
					int orientation = (int)row[0];
					Vector3 a = (Vector3)row[1];
					Vector3 c = (Vector3)row[2];
					Vector2 expected = (Vector2)row[3];
					Vector2 v = CTiltCamera.Offset(a, c, orientation);
					string what = "orientation " + orientation + ", a.z " + a.z;
					Check.Near(expected.x, v.x, 1e-6F, what + ": v.x");
					Check.Near(expected.y, v.y, 1e-6F, what + ": v.y");

					// At rest: no offset, the rest position, a symmetric projection.
					Vector3 rest = a.unit;
					t.m_Calibration = rest;
					t.m_Acceleration = rest;
					t.Step(rest, orientation, 0.02F);
					Check.Near(t.m_StartPosition, t.transform.position, 1e-6F, what + ": at rest at the rest position");
					Matrix4x4 p = t.camera.projectionMatrix;
					Check.Near(0F, p[0, 2], 1e-6F, what + ": at rest symmetric in x");
					Check.Near(0F, p[1, 2], 1e-6F, what + ": at rest symmetric in y");
				}
			});
		}

		public IEnumerator TestAStrongTiltIsScaledToOneAndShiftsTheWindow()
		{
			return Make(delegate(CTiltCamera t) {
				// v = (a.y − c.y, a.x − c.x) = (0.9, 1.2): length 1.5.
				Vector3 c = new Vector3(0F, 0F, 1F);
				Vector3 a = new Vector3(1.2F, 0.9F, 1F);
				Vector2 v = CTiltCamera.Offset(a, c, 1);
				Check.Near(0.6F, v.x, 1e-6F, "scaled x");
				Check.Near(0.8F, v.y, 1e-6F, "scaled y");

				Camera cam = t.camera;
				Matrix4x4 start = cam.projectionMatrix;
				float n = cam.nearClipPlane;
				float w = 2F * n / start[0, 0], h = 2F * n / start[1, 1];
				t.m_Calibration = c;
				t.m_Acceleration = a;
				t.m_FilterFactor = 1F;
				for (int frame = 0; frame < 3; ++frame)
				{
					t.Step(a, 1, 0.02F);
					Matrix4x4 p = cam.projectionMatrix;
					Check.Near(w, 2F * n / p[0, 0], 1e-4F, "frame " + frame + ": the window's width stays");
					Check.Near(h, 2F * n / p[1, 1], 1e-4F, "frame " + frame + ": the window's height stays");
					float left = -w / 2F - 0.6F * 2.5F, bottom = -h / 2F - 0.8F * 2.5F;
					Check.Near((2F * left + w) / w, p[0, 2], 1e-4F, "frame " + frame + ": skew in x");
					Check.Near((2F * bottom + h) / h, p[1, 2], 1e-4F, "frame " + frame + ": skew in y");
				}
				Check.Near(t.m_StartPosition + new Vector3(0.6F * 2.5F, 0.8F * 2.5F, 0F), t.transform.position, 1e-5F,
					"shifted by the scaled offset");
			});
		}

		public IEnumerator TestTheDollyApproachesAndStopsAtRest()
		{
			return Make(delegate(CTiltCamera t) {
				t.m_Dolly = 2F;
				t.m_DollyTarget = 0F;
				t.m_DollyVelocity = 0F;
				t.StepDolly(0.5F);
				Check.Equal(-0.1F, t.m_DollyVelocity, "the first frame turns it round at a tenth of the speed");
				int frames = 0;
				while (t.m_DollyVelocity != 0F && frames < 100)
				{
					t.StepDolly(0.5F);
					Check.True(t.m_Dolly >= 0F, "never past the rest position");
					++frames;
				}
				Check.Equal(0F, t.m_Dolly, "stopped exactly at 0");
				Check.True(frames >= 39 && frames <= 41, "at 0.1 per second: about 40 half-second frames, got " + frames);
				t.StepDolly(0.5F);
				Check.Equal(0F, t.m_Dolly, "and stays there");
				Check.Equal(0F, t.m_DollyVelocity, "at rest");
			});
		}

		public void TestTheOffAxisMatrixAndTheCalibrationsRounding()
		{
			Matrix4x4 m = CTiltCamera.OffAxisProjection(-1F, 3F, -2F, 2F, 1F, 11F);
			float[,] expected = {
				{ 0.5F, 0F, 0.5F, 0F },
				{ 0F, 0.5F, 0F, 0F },
				{ 0F, 0F, -1.2F, -2.2F },
				{ 0F, 0F, -1F, 0F } };
			for (int row = 0; row < 4; ++row)
				for (int column = 0; column < 4; ++column)
					Check.Near(expected[row, column], m[row, column], 1e-6F, "entry (" + row + ", " + column + ")");
			Vector3 r = CTiltCamera.Rounded(new Vector3(1F, 2F, -2F));
			Check.Equal(0.333F, r.x, "1/3 to three decimals");
			Check.Equal(0.667F, r.y, "2/3 to three decimals");
			Check.Equal(-0.667F, r.z, "-2/3 to three decimals");
		}
	}
}
