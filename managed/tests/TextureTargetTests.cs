using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Materials' textures by property name and cameras' target textures, seen
	// in the pixels they draw.
	public class TextureTargetTests : IDisposable
	{
		const string TexturedShader =
			"Shader \"Tests/Unlit Textured\" {\n" +
			"  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
			"  SubShader {\n" +
			"    Pass {\n" +
			"      Lighting Off\n" +
			"      Cull Off\n" +
			"      SetTexture [_MainTex] { combine texture }\n" +
			"    }\n" +
			"  }\n" +
			"}\n";

		readonly List<Object> made = new List<Object>();
		readonly Camera mainCamera;
		readonly Camera camera;
		readonly Material material;
		readonly Color clear = new Color(0F, 0F, 1F, 1F);

		public TextureTargetTests()
		{
			mainCamera = Camera.main;
			if (mainCamera != null) mainCamera.enabled = false;
			GameObject eye = Keep(new GameObject("texture camera"));
			camera = eye.AddComponent(typeof(Camera)) as Camera;
			camera.clearFlags = 2;
			camera.backgroundColor = clear;
			camera.fieldOfView = 60;
			camera.nearClipPlane = 0.3F;
			camera.farClipPlane = 100;

			// A quad over the middle of the view, 5 units ahead.
			Mesh mesh = Keep(new Mesh());
			mesh.vertices = new Vector3[] {
				new Vector3(-1, -1, 5), new Vector3(1, -1, 5), new Vector3(1, 1, 5), new Vector3(-1, 1, 5) };
			mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
			mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
			mesh.RecalculateBounds();
			GameObject quad = Keep(new GameObject("textured quad"));
			(quad.AddComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = mesh;
			Renderer quadRenderer = quad.AddComponent("MeshRenderer") as Renderer;
			material = Keep(new Material(TexturedShader));
			quadRenderer.sharedMaterial = material;
		}

		T Keep<T>(T o) where T : Object
		{
			made.Add(o);
			return o;
		}

		public void Dispose()
		{
			if (mainCamera != null) mainCamera.enabled = true;
			if (camera != null) camera.targetTexture = null;
			RenderTexture.active = null;
			foreach (Object o in made)
			{
				if (o == null) continue;
				Material m = o as Material;
				Shader shader = m != null ? m.shader : null;
				Object.DestroyImmediate(o);
				if (shader != null) Object.DestroyImmediate(shader);
			}
		}

		Texture2D Solid(Color color)
		{
			Texture2D texture = Keep(new Texture2D(4, 4, TextureFormat.RGB24, false));
			for (int y = 0; y < 4; ++y)
				for (int x = 0; x < 4; ++x) texture.SetPixel(x, y, color);
			texture.Apply();
			return texture;
		}

		static void Near(Color expected, Color actual, string what)
		{
			bool near = Math.Abs(expected.r - actual.r) < 0.02 && Math.Abs(expected.g - actual.g) < 0.02 &&
				Math.Abs(expected.b - actual.b) < 0.02;
			Check.True(near, what + ": expected " + expected + " but was " + actual);
		}

		// The middle pixel of what is active now (the screen or a render texture).
		Color Middle(int width, int height)
		{
			Texture2D frame = Keep(new Texture2D(width, height, TextureFormat.RGB24, false));
			frame.ReadPixels(new Rect(0, 0, width, height), 0, 0);
			return frame.GetPixel(width / 2, height / 2);
		}

		public IEnumerator TestATextureSetByNameIsWhatTheMaterialDraws()
		{
			Texture2D red = Solid(new Color(1, 0, 0, 1));
			Texture2D green = Solid(new Color(0, 1, 0, 1));
			material.SetTexture("_MainTex", red);
			Check.Same(red, material.GetTexture("_MainTex"), "GetTexture");
			Check.Same(red, material.primaryTexture, "primaryTexture");
			Check.True(material.GetTexture("_NoSuchTexture") == null, "an unset property");
			int w = (int)camera.pixelWidth, h = (int)camera.pixelHeight;
			yield return new WaitForEndOfFrame();
			Near(new Color(1, 0, 0, 1), Middle(w, h), "the red texture drawn");
			material.SetTexture("_MainTex", green);
			yield return new WaitForEndOfFrame();
			Near(new Color(0, 1, 0, 1), Middle(w, h), "the green texture drawn");
		}

		public IEnumerator TestACameraWithATargetDrawsIntoItAndWithNullToTheScreenAgain()
		{
			material.SetTexture("_MainTex", Solid(new Color(1, 1, 0, 1)));
			RenderTexture target = Keep(new RenderTexture(64, 64, 16));
			Check.True(camera.targetTexture == null, "no target at first");
			camera.targetTexture = target;
			Check.Same(target, camera.targetTexture, "the target reads back");
			int w = (int)Screen.width, h = (int)Screen.height;
			// Another camera clears the screen to grey meanwhile.
			GameObject other = Keep(new GameObject("screen camera"));
			Camera screen = other.AddComponent(typeof(Camera)) as Camera;
			screen.clearFlags = 2;
			screen.cullingMask = 0;
			screen.backgroundColor = new Color(0.5F, 0.5F, 0.5F, 1F);
			yield return new WaitForEndOfFrame();
			Near(new Color(0.5F, 0.5F, 0.5F, 1), Middle(w, h), "the screen does not show the quad");
			RenderTexture.active = target;
			Near(new Color(1, 1, 0, 1), Middle(64, 64), "the quad in the target's middle");
			RenderTexture.active = null;
			Object.DestroyImmediate(other);
			camera.targetTexture = null;
			Check.True(camera.targetTexture == null, "no target again");
			yield return new WaitForEndOfFrame();
			Near(new Color(1, 1, 0, 1), Middle((int)camera.pixelWidth, (int)camera.pixelHeight),
				"the quad on the screen again");
		}
	}
}
