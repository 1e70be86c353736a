using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Renderers made for each test, and fixture renderers of the scene:
	// "Three Slot Renderer" (materials "Slot Red", none, "Slot Blue"; read
	// only), and two without slots, "Slotless Renderer" (owned by
	// TestSettingNullOnARendererWithoutSlotsMakesOneEmptySlot) and "Bare
	// Renderer" (owned by TestMaterialOfARendererWithoutSlotsFillsANewSlot).
	public class RendererTests : IDisposable
	{
		const string UnlitShader =
			"Shader \"Tests/Unlit Blended\" {\n" +
			"  Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
			"  SubShader {\n" +
			"    Pass {\n" +
			"      Lighting Off\n" +
			"      Cull Off\n" +
			"      ZWrite Off\n" +
			"      Blend SrcAlpha OneMinusSrcAlpha\n" +
			"      Color [_Color]\n" +
			"    }\n" +
			"  }\n" +
			"}\n";

		readonly List<Object> made = new List<Object>();
		readonly GameObject owner = new GameObject("renderer owner");
		readonly Renderer renderer;
		Camera mainCamera;

		public RendererTests()
		{
			renderer = owner.AddComponent("MeshRenderer") as Renderer;
			made.Add(owner);
		}

		public void Dispose()
		{
			if (mainCamera != null) mainCamera.enabled = true;
			foreach (Object o in made)
			{
				if (o == null) continue;
				Material material = o as Material;
				Shader shader = material != null ? material.shader : null;
				Object.DestroyImmediate(o);
				if (shader != null) Object.DestroyImmediate(shader);
			}
		}

		Material NewMaterial(string name, Color color)
		{
			Material material = new Material(UnlitShader);
			material.name = name;
			material.primaryColor = color;
			made.Add(material);
			return material;
		}

		public void TestMaterialIsTheRenderersOwnCopyMadeOnceAndSharedMaterialTheReference()
		{
			Check.True(renderer != null, "AddComponent made a mesh renderer");
			Check.Same(renderer, owner.renderer, "GameObject.renderer");
			Check.Same(renderer, owner.transform.renderer, "Component.renderer");
			Material shared = NewMaterial("Shared", new Color(1F, 0.5F, 0F, 0.5F));
			renderer.sharedMaterial = shared;
			Check.Same(shared, renderer.sharedMaterial, "sharedMaterial stores the material itself");

			Material copy = renderer.material;
			made.Add(copy);
			Check.True(copy != null && copy != shared, "material is a copy");
			Check.Equal("Shared (Instance)", copy.name, "the copy's name");
			Check.Same(shared.shader, copy.shader, "the copy keeps the shader");
			Check.Equal(shared.primaryColor, copy.primaryColor, "the copy keeps the properties");
			Check.Same(copy, renderer.sharedMaterial, "the copy is stored in slot 0");
			Check.Same(copy, renderer.material, "a second read gives the same copy");
			copy.primaryColor = Color.red;
			Check.Equal(new Color(1F, 0.5F, 0F, 0.5F), shared.primaryColor, "changing the copy leaves the shared one");

			renderer.material = shared;
			Check.Same(shared, renderer.sharedMaterial, "setting material stores it without a copy");
			Check.Equal(1, renderer.sharedMaterials.Length, "still one slot");
		}

		public void TestAnEmptySlotGivesACopyOfTheDefaultMaterial()
		{
			Check.Equal(1, renderer.sharedMaterials.Length, "a new renderer has one slot");
			Check.True(renderer.sharedMaterial == null, "and it is empty");
			Material copy = renderer.material;
			made.Add(copy);
			Check.True(copy != null, "a copy of the default material");
			Check.Equal("Default-Diffuse (Instance)", copy.name, "its name");
			Check.Same(copy, renderer.sharedMaterial, "stored in the slot");
			renderer.sharedMaterial = null;
			Check.True(renderer.sharedMaterial == null, "null empties slot 0 again");
		}

		public void TestSharedMaterialsListsEverySlotInOrder()
		{
			Renderer three = GameObject.Find("Three Slot Renderer").renderer;
			Material[] materials = three.sharedMaterials;
			Check.Equal(3, materials.Length, "three slots");
			Check.Equal("Slot Red", materials[0].name, "slot 0");
			Check.True(materials[1] == null, "slot 1 is empty");
			Check.Equal("Slot Blue", materials[2].name, "slot 2");
			Check.Same(materials[0], three.sharedMaterial, "sharedMaterial is slot 0");
			Check.True(materials != three.sharedMaterials, "a new array each time");
		}

		public void TestSettingNullOnARendererWithoutSlotsMakesOneEmptySlot()
		{
			Renderer slotless = GameObject.Find("Slotless Renderer").renderer;
			Check.Equal(0, slotless.sharedMaterials.Length, "no slots");
			Check.True(slotless.sharedMaterial == null, "no shared material");
			slotless.material = null;
			Material[] materials = slotless.sharedMaterials;
			Check.Equal(1, materials.Length, "one slot after setting null");
			Check.True(materials[0] == null, "and it is empty");
		}

		public void TestMaterialOfARendererWithoutSlotsFillsANewSlot()
		{
			Renderer bare = GameObject.Find("Bare Renderer").renderer;
			Check.Equal(0, bare.sharedMaterials.Length, "no slots");
			Material copy = bare.material;
			made.Add(copy);
			Check.Equal("Default-Diffuse (Instance)", copy.name, "a copy of the default material");
			Material[] materials = bare.sharedMaterials;
			Check.Equal(1, materials.Length, "one slot now");
			Check.Same(copy, materials[0], "holding the copy");
		}

		public void TestEnabledReadsBackAsSet()
		{
			Check.True(renderer.enabled, "a new renderer is enabled");
			renderer.enabled = false;
			Check.True(!renderer.enabled, "disabled");
			renderer.enabled = true;
			Check.True(renderer.enabled, "enabled again");
		}

		public void TestBoundsAndMatrixFollowTheTransform()
		{
			GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(cube);
			cube.transform.position = new Vector3(1, 2, 3);
			cube.transform.localScale = new Vector3(2, 4, 6);
			Renderer r = cube.renderer;
			Check.Near(new Vector3(1, 2, 3), r.bounds.center, 1e-5f, "bounds centre");
			Check.Near(new Vector3(1, 2, 3), r.bounds.extent, 1e-5f, "the unit cube scaled (half size)");
			Matrix4x4 m = r.localToWorldMatrix;
			Matrix4x4 t = cube.transform.localToWorldMatrix;
			for (int i = 0; i < 16; ++i) Check.Near(t[i], m[i], 0F, "the transform's matrix, element " + i);

			// Without a visible renderer the filter's mesh gives the bounds;
			// with neither the box is empty.
			r.enabled = false;
			Check.Near(new Vector3(1, 2, 3), r.bounds.extent, 1e-5f, "a disabled renderer still gives its bounds");
			Check.Near(Vector3.zero, renderer.bounds.extent, 0F, "no mesh: a zero box");
			Check.Near(Vector3.zero, renderer.bounds.center, 0F, "no mesh: at the origin");
		}

		public void TestADestroyedRendererRaisesNullReference()
		{
			Renderer gone = renderer;
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => { bool b = gone.enabled; b = !b; }, "enabled");
			Check.Throws<NullReferenceException>(() => gone.castShadows = false, "castShadows");
			Check.Throws<NullReferenceException>(() => gone.receiveShadows = false, "receiveShadows");
			Check.Throws<NullReferenceException>(() => gone.material = null, "material");
			Check.Throws<NullReferenceException>(() => { Material[] m = gone.sharedMaterials; m = null; }, "sharedMaterials");
			Check.Throws<NullReferenceException>(() => { Bounds b = gone.bounds; b.center = Vector3.zero; }, "bounds");
			Check.True(owner.renderer == null, "the game object has no renderer left");
		}

		// ---- A mesh built by script, drawn by a camera and saved as PNG.

		static byte ToByte(float c)
		{
			return (byte)Math.Round(Math.Min(1.0, Math.Max(0.0, c)) * 255.0);
		}

		// The blend of the pass (source alpha, one minus source alpha) in the
		// 8-bit framebuffer.
		static Color32 Over(Color source, Color32 background)
		{
			double a = ToByte(source.a) / 255.0;
			return new Color32(
				(byte)Math.Round(ToByte(source.r) * a + background.r * (1 - a)),
				(byte)Math.Round(ToByte(source.g) * a + background.g * (1 - a)),
				(byte)Math.Round(ToByte(source.b) * a + background.b * (1 - a)), 255);
		}

		static void PixelIs(Color32 expected, Color actual, string what)
		{
			Color32 got = new Color32(ToByte(actual.r), ToByte(actual.g), ToByte(actual.b), 255);
			bool near = Math.Abs(expected.r - got.r) <= 2 && Math.Abs(expected.g - got.g) <= 2 &&
				Math.Abs(expected.b - got.b) <= 2;
			Check.True(near, what + ": expected " + expected + " but was " + got);
		}

		struct Probe
		{
			public int x, y;
			public Color32 color;
			public string what;
		}

		public const string FrameFile = "scripted-mesh.png";
		public const string ExpectationFile = "scripted-mesh.txt";

		// A quad over the upper middle of the view, so that a frame upside
		// down does not pass. Its pixels are the pass's blend of the material
		// colour over the clear colour; the rest is the clear colour.
		public IEnumerator TestAScriptBuiltMeshIsDrawnWithItsMaterialAndSavedAsPNG()
		{
			mainCamera = Camera.main;
			if (mainCamera != null) mainCamera.enabled = false;
			GameObject eye = new GameObject("frame camera");
			made.Add(eye);
			Camera camera = eye.AddComponent(typeof(Camera)) as Camera;
			Color clear = new Color(0.25F, 0.5F, 0.75F, 1F);
			camera.clearFlags = 2;
			camera.backgroundColor = clear;
			camera.fieldOfView = 60;
			camera.nearClipPlane = 0.3F;
			camera.farClipPlane = 100;

			Mesh mesh = new Mesh();
			made.Add(mesh);
			const float z = 5F, bottom = 0.5F, top = 2F, halfWidth = 1F;
			mesh.vertices = new Vector3[] {
				new Vector3(-halfWidth, bottom, z), new Vector3(halfWidth, bottom, z),
				new Vector3(halfWidth, top, z), new Vector3(-halfWidth, top, z) };
			mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
			mesh.RecalculateBounds();
			GameObject quad = new GameObject("scripted quad");
			made.Add(quad);
			MeshFilter filter = quad.AddComponent(typeof(MeshFilter)) as MeshFilter;
			filter.sharedMesh = mesh;
			Renderer quadRenderer = quad.AddComponent("MeshRenderer") as Renderer;
			Color paint = new Color(1F, 0.5F, 0F, 0.5F);
			quadRenderer.sharedMaterial = NewMaterial("Paint", paint);

			yield return new WaitForEndOfFrame();
			int w = (int)camera.pixelWidth, h = (int)camera.pixelHeight;
			Texture2D frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			made.Add(frame);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);

			// Where the quad's rows land: the vertical field of view spans
			// 2 z tan(30 degrees) at the quad's distance.
			double span = 2 * z * Math.Tan(30 * Math.PI / 180);
			int quadLow = (int)Math.Ceiling((0.5 + bottom / span) * h);
			int quadHigh = (int)Math.Floor((0.5 + top / span) * h) - 1;
			int middle = (quadLow + quadHigh) / 2;
			Color32 background = new Color32(ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
			Color32 painted = Over(paint, background);
			Probe[] probes = {
				new Probe { x = w / 2, y = middle, color = painted, what = "the quad's middle" },
				new Probe { x = w / 2, y = quadLow + 1, color = painted, what = "just above the quad's lower edge" },
				new Probe { x = w / 2, y = quadLow - 2, color = background, what = "just below the quad" },
				new Probe { x = w / 2, y = h - middle, color = background, what = "the mirror image of the quad's middle" },
				new Probe { x = 1, y = middle, color = background, what = "left of the quad" },
				new Probe { x = w - 2, y = 1, color = background, what = "the lower right corner" },
			};
			foreach (Probe p in probes) PixelIs(p.color, frame.GetPixel(p.x, p.y), p.what + " in the frame read back");

			byte[] png = frame.EncodeToPNG();
			Check.True(png != null && png.Length > 8, "the frame encodes");
			string folder = Application.persistentDataPath;
			Directory.CreateDirectory(folder);
			File.WriteAllBytes(Path.Combine(folder, FrameFile), png);
			// The pixels the encoded file must show, counted from the bottom
			// row as the frame was read, for the check after the run.
			using (StreamWriter expected = new StreamWriter(Path.Combine(folder, ExpectationFile)))
			{
				expected.WriteLine(w + " " + h);
				foreach (Probe p in probes)
					expected.WriteLine(p.x + " " + p.y + " " + p.color.r + " " + p.color.g + " " + p.color.b + " " + p.what);
			}

			// A disabled renderer leaves the scene at once; enabled again it is
			// drawn from the next frame on.
			quadRenderer.enabled = false;
			yield return new WaitForEndOfFrame();
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			PixelIs(background, frame.GetPixel(w / 2, middle), "a disabled renderer is not drawn");
			quadRenderer.enabled = true;
			yield return new WaitForEndOfFrame();
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			PixelIs(painted, frame.GetPixel(w / 2, middle), "enabled again, the renderer is drawn");

			// The renderer's own copy is what it draws once it exists.
			Color opaque = new Color(0F, 1F, 0F, 1F);
			quadRenderer.material.primaryColor = opaque;
			made.Add(quadRenderer.sharedMaterial);
			yield return new WaitForEndOfFrame();
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			PixelIs(Over(opaque, background), frame.GetPixel(w / 2, middle), "drawn with the renderer's copy");
		}
	}
}
