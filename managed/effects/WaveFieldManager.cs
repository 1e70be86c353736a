using KorvoEngine;

public enum WaveFieldMode
{
	Off = 0,
	On = 1,
}

// The one shared manager of the reflective water: the water material as the
// scripts see it, two wave textures (alpha a height field, red and green the
// slopes made from it), the wave clock the shader animates with, and the
// CPU displacement of the water plane's mesh with its height queries.
public class WaveFieldManager : MonoBehaviour
{
	public const string FirstWaveTextureProperty = "_WaveTex";
	public const string SecondWaveTextureProperty = "_WaveTex2";
	public const string ClockProperty = "_WaveClock";
	public const string ObjectName = "Wave Field Manager";

	static WaveFieldManager s_Instance;

	public Texture2D waveTexture0;
	public Texture2D waveTexture1;
	public Material material;
	public WaveFieldMode displacementMode = WaveFieldMode.On;
	public float textureScale = 0.25f;
	public float normalStrength = 0.5f;
	public float height = 3.5f;
	public float speed = 0.02f;
	public float clock = 0.0f;

	public static WaveFieldManager Instance
	{
		get
		{
			if (!s_Instance)
				s_Instance = Object.FindFirstObjectOfType(typeof(WaveFieldManager)) as WaveFieldManager;
			if (!s_Instance)
			{
				GameObject go = new GameObject(ObjectName);
				s_Instance = go.AddComponent(typeof(WaveFieldManager)) as WaveFieldManager;
				ReflectiveWaterSurface surface =
					Object.FindFirstObjectOfType(typeof(ReflectiveWaterSurface)) as ReflectiveWaterSurface;
				// A surface without a material of its own draws with its
				// renderer's: that is the water material then.
				if (surface)
					s_Instance.material = surface.surfaceMaterial ? surface.surfaceMaterial
						: surface.renderer ? surface.renderer.sharedMaterial : null;
				Debug.ReportInfo("A wave field manager was made for the water of this scene.");
			}
			return s_Instance;
		}
	}

	// Start step: the material's wave textures, after Instance has set it.
	public void Start()
	{
		ResetClock();
		LoadWaveTextures();
	}

	public void Update()
	{
		AdvanceClock();
	}

	public void OnDestroy()
	{
		ClearInstance();
	}

	public void ClearInstance()
	{
		if (s_Instance == this || !s_Instance)
			s_Instance = null;
	}

	public void LoadWaveTextures()
	{
		if (!material)
			return;
		SetWaveTexture((Texture2D)material.GetTexture(FirstWaveTextureProperty), false);
		SetWaveTexture((Texture2D)material.GetTexture(SecondWaveTextureProperty), true);
	}

	public void SetWaveTexture(Texture2D texture, bool slot)
	{
		if (!texture)
			return;
		if (GetWaveTexture(slot) == texture)
			return;
		if (slot)
			waveTexture1 = texture;
		else
			waveTexture0 = texture;
		ConvertWaveTexture(texture);
	}

	public Texture2D GetWaveTexture(bool slot)
	{
		return slot ? waveTexture1 : waveTexture0;
	}

	public void ResetClock()
	{
		clock = 0.0f;
	}

	public void AdvanceClock()
	{
		if (!material)
			return;
		if (Application.isPlaying)
			clock += Time.deltaTime;
		material.SetFloat(ClockProperty, clock);
	}

	public Color GetMaterialColor(string name) { return material.GetColor(name); }
	public void SetMaterialColor(string name, Color value) { material.SetColor(name, value); }
	public Vector4 GetMaterialVector(string name) { return material.GetVectorAsColor(name); }
	public void SetMaterialVector(string name, Vector4 value) { material.SetVectorAsColor(name, value); }
	public Texture GetMaterialTexture(string name) { return material.GetTexture(name); }
	public void SetMaterialTexture(string name, Texture value) { material.SetTexture(name, value); }

	public float GetHeightOffset(Vector3 point, Transform plane)
	{
		if (displacementMode == WaveFieldMode.Off)
			return 0.0f;
		return SampleHeight(point, plane);
	}

	float TextureOffset()
	{
		return textureScale + Time.time * 0.1f * speed;
	}

	// p in the plane's local space.
	public float SampleHeight(Vector3 p, Transform plane)
	{
		if (!waveTexture0 || !waveTexture1)
			return 0.0f;
		float t = TextureOffset();
		float h = height / plane.localScale.y;
		float u = p.x * textureScale + t;
		float w = p.z * textureScale + t;
		Color c1 = waveTexture0.GetPixelBilinear(u, w);
		Color c2 = waveTexture1.GetPixelBilinear(w, u);
		return (c1.a + 2.0f * c2.a - 1.0f) * h;
	}

	public bool DisplaceMesh(Mesh mesh, Transform plane)
	{
		if (displacementMode == WaveFieldMode.Off || !waveTexture0 || !waveTexture1 || !mesh)
			return false;
		Vector3 position = plane.position;
		Vector3 scale = plane.localScale;
		float ox = position.x / scale.x;
		float oz = position.z / scale.z;
		float t = TextureOffset();
		float h = height / scale.y;
		Vector3[] vertices = mesh.vertices;
		Vector3[] normals = mesh.normals;
		bool withNormals = normals != null && normals.Length == vertices.Length;
		for (int i = 0; i < vertices.Length; ++i)
		{
			float u = (vertices[i].x + ox) * textureScale + t;
			float w = (vertices[i].z + oz) * textureScale + t;
			Color c1 = waveTexture0.GetPixelBilinear(u, w);
			Color c2 = waveTexture1.GetPixelBilinear(w, u);
			vertices[i].y = ((c1.a + c2.a) * 2.0f - 2.0f) * h;
			if (withNormals)
			{
				normals[i].x = ((c1.r + c2.r) * 2.0f - 2.0f) * normalStrength;
				normals[i].z = ((c1.g + c2.g) * 2.0f - 2.0f) * normalStrength;
			}
		}
		mesh.vertices = vertices;
		if (withNormals)
			mesh.normals = normals;
		return true;
	}

	// Slopes from the height field into red and green, in the readable copy
	// only: red from the left neighbour, green from the one below, the
	// texture's own pixel read resolving coordinates outside it.
	public static void ConvertWaveTexture(Texture2D texture)
	{
		int width = texture.width;
		int height = texture.height;
		for (int y = 0; y < height; ++y)
		{
			for (int x = 0; x < width; ++x)
			{
				float c = texture.GetPixel(x, y).a;
				float l = texture.GetPixel(x - 1, y).a;
				float d = texture.GetPixel(x, y - 1).a;
				texture.SetPixel(x, y, new Color((c - l) * 0.5f + 0.5f, (c - d) * 0.5f + 0.5f, c, c));
			}
		}
	}
}

// Keeps its object riding on the animated water: each frame it moves a
// share of the way to the displaced point under it and turns its up axis
// towards the surface normal there.
public class SurfaceFloater : MonoBehaviour
{
	public const string MissingSurfacePrefix = "The floater '";
	public const string MissingSurfaceSuffix = "' has no water surface and switches itself off.";

	public ReflectiveWaterSurface waterSurface;

	public void Start()
	{
		CheckSurface();
	}

	public void Update()
	{
		FollowSurface();
	}

	public void CheckSurface()
	{
		if (waterSurface)
			return;
		Debug.ReportInfo(MissingSurfacePrefix + gameObject.name + MissingSurfaceSuffix);
		enabled = false;
	}

	public void FollowSurface()
	{
		if (!waterSurface)
			return;
		Vector3 p = transform.position;
		Vector3 target = waterSurface.GetDisplacedPoint(p);
		Vector3 n = waterSurface.GetSurfaceNormal(p, 1.0f);
		float share = Mathf.ClampUnit(Time.deltaTime * 4.0f);
		transform.rotation = Quaternion.Slerp(transform.rotation,
			Quaternion.FromToRotation(new Vector3(0.0f, 1.0f, 0.0f), n), share);
		transform.position = Vector3.Lerp(p, target, share);
	}
}
