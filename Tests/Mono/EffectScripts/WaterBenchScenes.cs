using System;
using KorvoEngine;

namespace KorvoEffectTests
{
	// The water benchmark's work, driven from C++: the wave field's
	// displacement of a 64 x 64-vertex plane against a managed loop that
	// evaluates the same formula over the wave textures' pixels, copied out
	// once; and a frame with one mirror against the same scene drawn by two
	// plain cameras.
	public static class WaterBenchScenes
	{
		const int kSide = 64;
		static WaveFieldManager s_Manager;
		static Mesh s_Mesh;
		static Transform s_Plane;
		static Color[] s_First, s_Second;
		static int s_Width, s_Height;
		static Vector3[] s_Vertices, s_Normals;

		public static bool SetUpDisplacement()
		{
			GameObject go = new GameObject("Bench Manager", new Type[] { typeof(WaveFieldManager) });
			s_Manager = go.GetComponent(typeof(WaveFieldManager)) as WaveFieldManager;
			Texture2D first = WaterProbe.WaveTexture(64, 0.2f, 0.6f);
			Texture2D second = WaterProbe.WaveTexture(64, 0.1f, 0.8f);
			s_Manager.SetWaveTexture(first, false);
			s_Manager.SetWaveTexture(second, true);
			s_Mesh = Grid(kSide);
			s_Plane = new GameObject("Bench Plane").transform;
			s_Width = first.width;
			s_Height = first.height;
			s_First = CopyPixels(first);
			s_Second = CopyPixels(second);
			s_Vertices = s_Mesh.vertices;
			s_Normals = s_Mesh.normals;
			return s_Manager.DisplaceMesh(s_Mesh, s_Plane);
		}

		static Mesh Grid(int side)
		{
			Vector3[] v = new Vector3[side * side];
			Vector3[] n = new Vector3[side * side];
			for (int z = 0; z < side; ++z)
				for (int x = 0; x < side; ++x)
				{
					v[z * side + x] = new Vector3(x * 0.1f, 0, z * 0.1f);
					n[z * side + x] = Vector3.axisY;
				}
			int[] triangles = new int[(side - 1) * (side - 1) * 6];
			int t = 0;
			for (int z = 0; z + 1 < side; ++z)
				for (int x = 0; x + 1 < side; ++x)
				{
					int i = z * side + x;
					triangles[t++] = i; triangles[t++] = i + side; triangles[t++] = i + 1;
					triangles[t++] = i + 1; triangles[t++] = i + side; triangles[t++] = i + side + 1;
				}
			Mesh mesh = new Mesh();
			mesh.vertices = v;
			mesh.normals = n;
			mesh.triangles = triangles;
			return mesh;
		}

		static Color[] CopyPixels(Texture2D texture)
		{
			Color[] pixels = new Color[texture.width * texture.height];
			for (int y = 0; y < texture.height; ++y)
				for (int x = 0; x < texture.width; ++x)
					pixels[y * texture.width + x] = texture.GetPixel(x, y);
			return pixels;
		}

		public static bool Displace()
		{
			return s_Manager.DisplaceMesh(s_Mesh, s_Plane);
		}

		// Repeating bilinear read between texel centres, as the texture reads.
		static Color Sample(Color[] pixels, float u, float v)
		{
			float fx = u * s_Width - 0.5f, fy = v * s_Height - 0.5f;
			int x0 = (int)Math.Floor(fx), y0 = (int)Math.Floor(fy);
			float tx = fx - x0, ty = fy - y0;
			int x1 = x0 + 1, y1 = y0 + 1;
			x0 = ((x0 % s_Width) + s_Width) % s_Width; x1 = ((x1 % s_Width) + s_Width) % s_Width;
			y0 = ((y0 % s_Height) + s_Height) % s_Height; y1 = ((y1 % s_Height) + s_Height) % s_Height;
			Color a = pixels[y0 * s_Width + x0], b = pixels[y0 * s_Width + x1];
			Color c = pixels[y1 * s_Width + x0], d = pixels[y1 * s_Width + x1];
			float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
			return new Color(a.r * w00 + b.r * w10 + c.r * w01 + d.r * w11, a.g * w00 + b.g * w10 + c.g * w01 + d.g * w11,
				a.b * w00 + b.b * w10 + c.b * w01 + d.b * w11, a.a * w00 + b.a * w10 + c.a * w01 + d.a * w11);
		}

		// The same formula over the copied pixels, into arrays kept here.
		public static bool Reference()
		{
			float ts = s_Manager.textureScale;
			float t = ts + Time.time * 0.1f * s_Manager.speed;
			float h = s_Manager.height;
			float strength = s_Manager.normalStrength;
			for (int i = 0; i < s_Vertices.Length; ++i)
			{
				float u = s_Vertices[i].x * ts + t, w = s_Vertices[i].z * ts + t;
				Color c1 = Sample(s_First, u, w), c2 = Sample(s_Second, w, u);
				s_Vertices[i].y = ((c1.a + c2.a) * 2 - 2) * h;
				s_Normals[i].x = ((c1.r + c2.r) * 2 - 2) * strength;
				s_Normals[i].z = ((c1.g + c2.g) * 2 - 2) * strength;
			}
			return true;
		}

		static Camera s_MirrorView;
		static Camera s_PlainFirst, s_PlainSecond;

		static Camera Looking(string name, int layer)
		{
			GameObject go = new GameObject(name, new Type[] { typeof(Camera) });
			go.transform.position = new Vector3(0, 5, 0);
			go.transform.worldEulerAngles = new Vector3(90, 0, 0);
			Camera camera = go.camera;
			camera.targetTexture = new RenderTexture(256, 256, 16);
			camera.enabled = false;
			camera.cullingMask = 1 << layer;
			camera.clearFlags = 2;
			return camera;
		}

		static GameObject Place(GameObject go, int layer)
		{
			go.layer = layer;
			return go;
		}

		// Layer 8: a mirror under a quad; layer 9: the same with a plain
		// surface, drawn by two cameras.
		public static void SetUpMirror(Shader mirror, Shader plain)
		{
			GameObject surface = WaterProbeScenes.Plane("Bench Mirror", 0, 1, mirror, typeof(PlanarMirrorSurface));
			Place(surface, 8);
			(surface.GetComponent(typeof(PlanarMirrorSurface)) as PlanarMirrorSurface).mirrorLayers = 1 << 8;
			Place(WaterProbeScenes.Plane("Bench Quad", 1, 0.5f, plain, null), 8);
			Place(WaterProbeScenes.Plane("Bench Plain Surface", 0, 1, plain, null), 9);
			Place(WaterProbeScenes.Plane("Bench Plain Quad", 1, 0.5f, plain, null), 9);
			s_MirrorView = Looking("Bench Mirror View", 8);
			s_PlainFirst = Looking("Bench First View", 9);
			s_PlainSecond = Looking("Bench Second View", 9);
		}

		public static void RenderMirror() { s_MirrorView.Render(); }

		public static void RenderPlain()
		{
			s_PlainFirst.Render();
			s_PlainSecond.Render();
		}
	}

	public static class WaterProbeScenes
	{
		public static GameObject Plane(string name, float y, float half, Shader shader, Type script)
		{
			GameObject go = new GameObject(name, new Type[] { typeof(MeshFilter) });
			if (script != null)
				go.AddComponent(script);
			go.AddComponent("MeshRenderer");
			go.transform.position = new Vector3(0, y, 0);
			(go.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = WaterProbe.Quad(half);
			go.renderer.sharedMaterial = new Material(shader);
			return go;
		}
	}
}
