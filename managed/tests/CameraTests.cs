using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// A camera made for each test, and the scene's "Main Camera", which only
	// TestMainSkipsADisabledCamera changes (and restores).
	public class CameraTests : IDisposable
	{
		readonly GameObject owner = new GameObject("camera owner");
		readonly Camera camera;

		public CameraTests()
		{
			camera = owner.AddComponent(typeof(Camera)) as Camera;
		}

		public void Dispose()
		{
			Object.DestroyImmediate(owner);
		}

		static float Cot(float degrees)
		{
			return (float)(1.0 / Math.Tan(degrees * Math.PI / 360.0));
		}

		static void ProjectionIs(float fov, float aspect, float near, float far, Matrix4x4 m, string what)
		{
			Check.Near(Cot(fov) / aspect, m.m00, 1e-4f, what + " m00");
			Check.Near(Cot(fov), m.m11, 1e-4f, what + " m11");
			Check.Near((far + near) / (near - far), m.m22, 1e-4f, what + " m22");
			Check.Near(2F * far * near / (near - far), m.m23, 1e-3f, what + " m23");
			Check.Near(-1F, m.m32, 0F, what + " m32");
		}

		public void TestProjectionFollowsItsSettingsUntilSetByScript()
		{
			Check.True(camera != null, "AddComponent made a camera");
			camera.fieldOfView = 60;
			camera.nearClipPlane = 1;
			camera.farClipPlane = 100;
			camera.aspect = 2;
			Check.Near(2F, camera.aspect, 0F, "aspect as set");
			ProjectionIs(60, 2, 1, 100, camera.projectionMatrix, "from the settings");

			Matrix4x4 fixedProjection = Matrix4x4.identity;
			fixedProjection.m00 = 3;
			camera.projectionMatrix = fixedProjection;
			camera.fieldOfView = 30;
			Check.Near(3F, camera.projectionMatrix.m00, 0F, "a script's matrix survives a new field of view");
			Check.Near(1F, camera.projectionMatrix.m11, 0F, "a script's matrix survives a new field of view (m11)");

			camera.ResetProjectionMatrix();
			ProjectionIs(30, 2, 1, 100, camera.projectionMatrix, "after the reset");
			Check.Near(2F, camera.aspect, 0F, "the aspect a script set stays");
		}

		public void TestSettingsAndTheirAliasesReadBackAsStored()
		{
			camera.nearPlane = 0.5F;
			Check.Near(0.5F, camera.nearClipPlane, 0F, "nearPlane sets the near clip plane");
			Check.Near(0.5F, camera.nearPlane, 0F, "nearPlane");
			camera.farClipPlane = -3;
			Check.Near(-3F, camera.farPlane, 0F, "values are stored without range checks");
			camera.fieldOfView = -10;
			Check.Near(-10F, camera.fieldOfView, 0F, "a negative field of view is stored");
			camera.orthographicMode = true;
			Check.True(camera.orthographic, "orthographicMode sets orthographic");
			camera.orthographicSize = 7;
			Check.Near(7F, camera.orthographicSize, 0F, "orthographicSize");
			camera.clearFlags = 3;
			Check.Equal(3, camera.clearFlags, "clearFlags");
			camera.depthTextureMode = 1;
			Check.Equal(1, camera.depthTextureMode, "depthTextureMode");
			camera.cullingMask = 1 << 3;
			camera.renderingPath = 0;
			Color c = new Color(0.25F, 0.5F, 0.75F, 1F);
			camera.backgroundColor = c;
			Check.Equal(c, camera.backgroundColor, "backgroundColor");
		}

		public void TestConversionsBetweenWorldScreenAndViewport()
		{
			camera.aspect = camera.pixelWidth / camera.pixelHeight;
			owner.transform.position = new Vector3(1, 2, 3);
			Check.True(camera.pixelWidth > 0 && camera.pixelHeight > 0, "the camera covers the screen");
			Vector3 ahead = new Vector3(1, 2, 13);
			Vector3 screen = camera.WorldToScreenPoint(ahead);
			Check.Near(new Vector3(camera.pixelWidth / 2, camera.pixelHeight / 2, 10), screen, 1e-3f, "a point ahead on screen");
			Check.Near(new Vector3(0.5F, 0.5F, 10), camera.WorldToViewportPoint(ahead), 1e-5f, "in the viewport");
			Check.Near(ahead, camera.ScreenToWorldPoint(screen), 1e-3f, "back into the world");
			Ray ray = camera.ScreenPointToRay(screen);
			Check.Near(new Vector3(0, 0, 1), ray.rayDirection, 1e-5f, "the ray through the centre");
			Check.Near(3F + camera.nearClipPlane, ray.rayStart.z, 1e-4f, "the ray starts on the near plane");
			Matrix4x4 roundTrip = camera.cameraToWorldMatrix * camera.worldToCameraMatrix;
			for (int i = 0; i < 16; ++i)
				Check.Near(Matrix4x4.identity[i], roundTrip[i], 1e-5f, "camera to world inverts world to camera, element " + i);
		}

		public void TestWorldToCameraMatrixSetByScriptNoLongerFollowsTheTransform()
		{
			Matrix4x4 view = Matrix4x4.identity;
			view.m03 = 5;
			camera.worldToCameraMatrix = view;
			owner.transform.position = new Vector3(10, 0, 0);
			Check.Near(5F, camera.worldToCameraMatrix.m03, 0F, "the matrix as set");
		}

		public void TestMainSkipsADisabledCamera()
		{
			Camera main = Camera.main;
			Check.True(main != null, "the scene's camera tagged MainCamera");
			Check.Equal("Main Camera", main.gameObject.name, "its object");
			Check.Same(main, Camera.mainAlias, "mainAlias");
			main.enabled = false;
			try
			{
				Check.True(Camera.main == null, "a disabled main camera is skipped");
			}
			finally
			{
				main.enabled = true;
			}
			Check.Same(main, Camera.main, "enabled again");
		}

		public void TestADestroyedCameraRaisesNullReference()
		{
			Camera gone = camera;
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => { float f = gone.fieldOfView; f += 1; }, "getter");
			Check.Throws<NullReferenceException>(() => gone.aspect = 1, "setter");
			Check.Throws<NullReferenceException>(() => gone.WorldToScreenPoint(Vector3.zero), "conversion");
		}
	}
}
