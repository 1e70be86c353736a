using System;
using KorvoEngine;

namespace KorvoPlayerTests
{
	// Builds the water frames' scene around its camera when it starts: a
	// surface of the class named by surfaceClass at height 0 (2 x 2, facing
	// up, on the water layer), and a one-sided quad of the object shader
	// (1 x 1) at objectHeight, facing down above the surface or up below it.
	// The camera looks straight down from cameraHeight, or up when it is
	// below the surface.
	public class WaterSceneBuilder : MonoBehaviour
	{
		public string surfaceClass = "PlanarMirrorSurface";
		public Shader surfaceShader;
		public Shader objectShader;
		public Shader tintShader;
		public float cameraHeight = 5.0f;
		public float objectHeight = 1.0f;
		public Color surfaceTint = new Color(1f, 1f, 1f, 1f);
		public Color underwaterColor = new Color(0f, 0f, 1f, 1f);
		public Texture waveTexture;

		static Mesh Quad(float half)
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

		static GameObject Plane(string name, float y, float half, Shader shader, string script)
		{
			GameObject go = new GameObject(name, new Type[] { typeof(MeshFilter) });
			if (script != null)
				go.AddComponent(script);
			go.AddComponent("MeshRenderer");
			go.transform.position = new Vector3(0, y, 0);
			(go.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = Quad(half);
			go.renderer.sharedMaterial = new Material(shader);
			return go;
		}

		void Start()
		{
			bool below = cameraHeight < 0;
			transform.position = new Vector3(0, cameraHeight, 0);
			transform.worldEulerAngles = new Vector3(below ? -90 : 90, 0, 0);
			GameObject surface = Plane("Surface", 0, 1, surfaceShader, surfaceClass);
			surface.layer = 4;
			Material material = surface.renderer.sharedMaterial;
			material.SetColor("_Color", surfaceTint);
			material.SetColor("_UnderwaterColor", underwaterColor);
			if (waveTexture)
				material.SetTexture("_BumpMap", waveTexture);
			GameObject quad = Plane("Object", objectHeight, 0.5f, objectShader, null);
			if (objectHeight > 0)
				quad.transform.worldEulerAngles = new Vector3(180, 0, 0);
			if (tintShader)
			{
				// The water adds the tint when the camera first dips below; here
				// it is set up beforehand with its shader.
				Component tint = gameObject.AddComponent("UnderwaterTintEffect");
				tint.GetType().GetField("shader").SetValue(tint, tintShader);
			}
		}
	}
}
