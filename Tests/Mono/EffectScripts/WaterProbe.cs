using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEffectTests
{
	// Builds the water tests' scenes from the scripting API: flat 2 x 2 quads
	// in the xz plane facing up, cameras into their own textures, and a
	// counter object whose before-render calls name every camera that draws
	// it (the hidden mirror cameras among them).
	public class WaterProbe : MonoBehaviour
	{
		public Shader surfaceShader;
		public Shader plainShader;

		public static Mesh Quad(float half)
		{
			Mesh mesh = new Mesh();
			mesh.vertices = new Vector3[] { new Vector3(-half, 0, -half), new Vector3(half, 0, -half),
				new Vector3(-half, 0, half), new Vector3(half, 0, half) };
			mesh.normals = new Vector3[] { Vector3.axisY, Vector3.axisY, Vector3.axisY, Vector3.axisY };
			mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
			mesh.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
			mesh.RecalculateBounds();
			return mesh;
		}

		public GameObject Plane(string name, float x, float y, float z, float half, Shader shader)
		{
			return Plane(name, x, y, z, half, shader, null);
		}

		// The script goes on first: the renderer takes the messages it wants when it is added.
		public GameObject Plane(string name, float x, float y, float z, float half, Shader shader, string script)
		{
			GameObject go = new GameObject(name, new Type[] { typeof(MeshFilter) });
			if (script != null)
				go.AddComponent(script);
			go.AddComponent("MeshRenderer");
			go.transform.position = new Vector3(x, y, z);
			(go.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = Quad(half);
			go.renderer.sharedMaterial = new Material(shader ? shader : plainShader);
			return go;
		}

		public Component Surface(string name, float y, string component)
		{
			return Plane(name, 0, y, 0, 1, surfaceShader, component).GetComponent(component);
		}

		public Camera LookingDown(string name, float height, int size)
		{
			GameObject go = new GameObject(name, new Type[] { typeof(Camera) });
			go.transform.position = new Vector3(0, height, 0);
			go.transform.worldEulerAngles = new Vector3(90, 0, 0);
			Camera camera = go.camera;
			camera.targetTexture = new RenderTexture(size, size, 16);
			camera.enabled = false;
			return camera;
		}

		// A one-sided quad (culled from behind) whose front faces down.
		public GameObject FacingDown(float y, float half, Shader shader)
		{
			GameObject go = Plane("Facing Down", 0, y, 0, half, shader);
			go.transform.worldEulerAngles = new Vector3(180, 0, 0);
			return go;
		}

		public GameObject FacingUp(float y, float half, Shader shader)
		{
			return Plane("Facing Up", 0, y, 0, half, shader);
		}

		public static void SetTint(GameObject surface, string property, float r, float g, float b)
		{
			surface.renderer.sharedMaterial.SetColor(property, new Color(r, g, b, 1));
		}

		public static Component Add(GameObject go, string component)
		{
			return go.AddComponent(component);
		}

		public static void SetLayer(Component c, int layer)
		{
			c.gameObject.layer = layer;
		}

		public static void UseShader(Component c, Shader shader)
		{
			c.renderer.sharedMaterial = new Material(shader);
		}

		public static void SetTexture(Component c, string property, Texture texture)
		{
			c.renderer.sharedMaterial.SetTexture(property, texture);
		}

		public Camera Looking(string name, float height, float pitch, int size)
		{
			Camera camera = LookingDown(name, height, size);
			camera.transform.worldEulerAngles = new Vector3(pitch, 0, 0);
			return camera;
		}

		public static void Pose(Camera camera, float height, float pitch)
		{
			camera.transform.position = new Vector3(0, height, 0);
			camera.transform.worldEulerAngles = new Vector3(pitch, 0, 0);
		}

		public static bool MakeMain(Camera camera)
		{
			camera.gameObject.tag = "MainCamera";
			camera.enabled = true;  // the main camera is an enabled one
			return Camera.main == camera;
		}

		public static UnderwaterTintEffect Tint(Camera camera)
		{
			return camera.GetComponent(typeof(UnderwaterTintEffect)) as UnderwaterTintEffect;
		}

		// Alpha varies over the texture (a height field), colour channels 0.
		public static Texture2D WaveTexture(int size, float a0, float da)
		{
			Texture2D texture = new Texture2D(size, size);
			for (int y = 0; y < size; ++y)
				for (int x = 0; x < size; ++x)
					texture.SetPixel(x, y, new Color(0, 0, 0, a0 + da * ((x * 7 + y * 3) % size) / size));
			texture.Apply();
			return texture;
		}

		public static Color Pixel(Texture2D texture, int x, int y) { return texture.GetPixel(x, y); }
		public static Color Bilinear(Texture2D texture, float u, float v) { return texture.GetPixelBilinear(u, v); }
		public static Vector3[] Vertices(Mesh mesh) { return mesh.vertices; }
		public static Vector3[] Normals(Mesh mesh) { return mesh.normals; }
		public static int GetPixelLights() { return QualitySettings.pixelLightCount; }
		public static void SetPixelLights(int count) { QualitySettings.pixelLightCount = count; }
		public static float GameTime() { return Time.time; }
		public static Vector3 Position(Component c) { return c.transform.position; }

		public static Mesh QuadMesh() { return Quad(1); }

		public GameObject Floater(string name, float x, float y, float z, Component surface)
		{
			GameObject go = new GameObject(name);
			go.transform.position = new Vector3(x, y, z);
			SurfaceFloater floater = go.AddComponent(typeof(SurfaceFloater)) as SurfaceFloater;
			floater.waterSurface = surface as ReflectiveWaterSurface;
			return go;
		}

		// Twenty tiles under one parent that carries the tiled water's host and
		// reflection renderer.
		public GameObject TiledWater(string name, Shader shader, int tiles)
		{
			GameObject parent = new GameObject(name);
			TiledWaterMaterialHost host = parent.AddComponent(typeof(TiledWaterMaterialHost)) as TiledWaterMaterialHost;
			host.sharedMaterial = new Material(shader);
			TileReflectionRenderer reflection =
				parent.AddComponent(typeof(TileReflectionRenderer)) as TileReflectionRenderer;
			reflection.reflectionMask = -1;
			for (int i = 0; i < tiles; ++i)
			{
				GameObject tile = new GameObject("Tile " + i, new Type[] { typeof(MeshFilter) });
				tile.AddComponent(typeof(WaterTileRenderHook));
				tile.AddComponent("MeshRenderer");
				(tile.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = Quad(0.1f);
				tile.renderer.sharedMaterial = host.sharedMaterial;
				tile.transform.parent = parent.transform;
				tile.transform.position = new Vector3(-1 + 0.4f * (i % 5), 0, -1 + 0.5f * (i / 5));
				tile.layer = 4;
			}
			return parent;
		}

		public static Component Get(GameObject go, string component) { return go.GetComponent(component); }
		public static GameObject MakeObject(string name) { return new GameObject(name); }

		public static MeshStateSnapshot Snapshot(Mesh mesh) { return new MeshStateSnapshot(mesh); }

		public static void Disturb(Mesh mesh)
		{
			Vector3[] v = mesh.vertices;
			Vector3[] n = mesh.normals;
			for (int i = 0; i < v.Length; ++i)
			{
				v[i] = v[i] + new Vector3(0, 1 + i, 0);
				n[i] = new Vector3(1, 0, 0);
			}
			mesh.vertices = v;
			mesh.normals = n;
		}

		public static void SetScale(Component c, float x, float y, float z, float parentScale)
		{
			GameObject parent = new GameObject("Scaled Parent");
			parent.transform.localScale = new Vector3(parentScale, parentScale, parentScale);
			c.transform.parent = parent.transform;
			c.transform.localScale = new Vector3(x, y, z);
		}

		public static void Deactivate(Component c)
		{
			c.gameObject.active = false;
		}

		public static Material MaterialOf(Component c)
		{
			return c.renderer.sharedMaterial;
		}

		// A manager in the scene whose water material has the underwater colour.
		public WaveFieldManager MakeManager(Shader waterShader, float r, float g, float b)
		{
			GameObject go = new GameObject("Test Manager", new Type[] { typeof(WaveFieldManager) });
			WaveFieldManager manager = go.GetComponent(typeof(WaveFieldManager)) as WaveFieldManager;
			manager.material = new Material(waterShader);
			manager.material.SetColor(ReflectiveWaterSurface.UnderwaterColorProperty, new Color(r, g, b, 1));
			return manager;
		}

		public RenderCounter Counter(float y)
		{
			return Plane("Counter", 0, y, 0, 0.25f, null, "RenderCounter").GetComponent(typeof(RenderCounter)) as RenderCounter;
		}

		public static void RenderNow(Camera camera) { camera.Render(); }
	}

	public class RenderCounter : MonoBehaviour
	{
		public static List<string> seen = new List<string>();
		static Dictionary<string, int> ids = new Dictionary<string, int>();

		// The instance id of the last camera of that name that drew the counter.
		public static int CameraNamed(string name)
		{
			int id;
			return ids.TryGetValue(name, out id) ? id : 0;
		}

		public void OnWillRenderObject()
		{
			Camera c = Camera.current;
			seen.Add(c ? c.name : "<none>");
			if (c)
				ids[c.name] = c.GetInstanceID();
		}

		public static string Take()
		{
			string text = string.Join(",", seen.ToArray());
			seen.Clear();
			return text;
		}
	}
}
