using System.Collections;
using KorvoEngine;

public enum SurfaceRenderMode
{
	Plain = 0,
	Simple = 1,
	Reflective = 2,
	Full = 3,
}

// A water plane with a planar reflection (oblique near plane, so nothing
// below the water shows in it), a level of detail picked from the mode,
// four pairs of global keywords from its settings, waves animated on the
// material and the mesh displaced by the wave-field manager; a camera that
// dips below the surface gets the underwater tint instead.
public class ReflectiveWaterSurface : MonoBehaviour
{
	public const string ReflectionTextureProperty = PlanarMirrorSurface.MirrorTextureProperty;
	public const string ReflectionProjectionProperty = PlanarMirrorSurface.ProjectionProperty;
	public const string LightDirectionProperty = "_SunDirection";
	public const string ScalarS1Property = "_Shininess";
	public const string VectorV1Property = "_ReflectionTint";
	public const string VectorV2Property = "_DistortParams";
	public const string VectorV3Property = "_FoamParams";
	public const string VectorV4Property = "_BumpTiling";
	public const string WaveFrequencyProperty = "_WaveFrequency";
	public const string WaveAmplitudeProperty = "_WaveAmplitude";
	public const string UnderwaterColorProperty = "_UnderwaterColor";
	public const string TexturePrefix = "__SurfaceReflection";
	public const string CameraPrefix = "__SurfaceReflectionCamera";

	// The tiled water shares the edge-blend and reflection pairs: the device's
	// keyword table holds few names.
	public const string EdgeBlendOnKeyword = "WATER_EDGEBLEND_ON";
	public const string EdgeBlendOffKeyword = "WATER_EDGEBLEND_OFF";
	public static readonly string[] KeywordsOn = { "WATER_REFLECTION_ON", "WATER_WAVES_ON", EdgeBlendOnKeyword,
		"WATER_FOAM_ON" };
	public static readonly string[] KeywordsOff = { "WATER_REFLECTION_OFF", "WATER_WAVES_OFF", EdgeBlendOffKeyword,
		"WATER_FOAM_OFF" };

	static bool s_InsideRendering = false;

	WaveFieldManager m_Manager;
	Hashtable m_ReflectionCameras = new Hashtable();
	RenderTexture m_ReflectionTexture;

	public Transform sunTransform;
	public Material surfaceMaterial;
	public SurfaceRenderMode waterMode = SurfaceRenderMode.Full;
	public bool disablePixelLights = true;
	public int textureSize = 256;
	public float clipPlaneOffset = 0.07f;
	public LayerMask reflectLayers = -1;
	SurfaceRenderMode m_SupportedMode = SurfaceRenderMode.Full;
	int m_CurrentTextureSize = 0;
	public bool reflectionOn = true;
	public bool depthFeature = true;
	public bool feature2 = true;
	public bool feature4 = false;
	public float scalarS1 = 100.0f;
	public float waveScale = 0.04f;
	public Vector3 vectorV1 = new Vector3(0.0f, 0.0f, 0.0f);
	public Vector4 waveSpeed = new Vector4(0.0f, 0.0f, 0.0f, 0.0f);
	public Vector3 vectorV2 = new Vector3(0.18f, 0.8f, 2.0f);
	public float scalarS3 = 0.0f;
	public Vector3 vectorV3 = new Vector3(0.0f, 0.0f, 0.0f);
	public Vector4 vectorV4 = new Vector4(0.0f, 0.0f, 0.0f, 0.0f);
	public float belowSurfaceMargin = 0.001f;
	bool m_MeshDisplaced = false;
	bool m_DepthTexturesSupported = true;

	public void Start()
	{
		StartSurface();
	}

	public void Update()
	{
		UpdateSurfaceMaterial();
	}

	public void StartSurface()
	{
		if (surfaceMaterial && renderer)
			renderer.sharedMaterial = surfaceMaterial;
		m_MeshDisplaced = false;
		m_Manager = WaveFieldManager.Instance;
	}

	public Mesh GetSurfaceMesh()
	{
		MeshFilter filter = GetComponent(typeof(MeshFilter)) as MeshFilter;
		if (!filter)
			return null;
		return Application.isPlaying ? filter.mesh : filter.sharedMesh;
	}

	public bool IsCameraBelowSurface(Camera camera)
	{
		return camera.transform.position.y + belowSurfaceMargin < transform.position.y;
	}

	public SurfaceRenderMode GetEffectiveMode()
	{
		return m_SupportedMode < waterMode ? m_SupportedMode : waterMode;
	}

	public SurfaceRenderMode DetectSupportedMode()
	{
		if (!SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.Depth))
			m_DepthTexturesSupported = false;
		if (SystemInfo.supportsRenderTextures && renderer && renderer.sharedMaterial)
			return SurfaceRenderMode.Full;
		return SurfaceRenderMode.Plain;
	}

	static void SetPair(int pair, bool on)
	{
		if (on)
		{
			Shader.EnableKeyword(KeywordsOn[pair]);
			Shader.DisableKeyword(KeywordsOff[pair]);
		}
		else
		{
			Shader.EnableKeyword(KeywordsOff[pair]);
			Shader.DisableKeyword(KeywordsOn[pair]);
		}
	}

	public void OnWillRenderObject()
	{
		Renderer surface = renderer;
		if (!enabled || !surface || !surface.sharedMaterial)
			return;
		Camera c = Camera.current;
		if (!c || s_InsideRendering)
			return;
		s_InsideRendering = true;
		bool underwater = false;

		m_SupportedMode = DetectSupportedMode();
		SurfaceRenderMode mode = GetEffectiveMode();
		Camera r = EnsureReflectionObjects(c);
		Vector3 p = transform.position;
		Vector3 n = transform.upAxis;

		int savedPixelLights = QualitySettings.pixelLightCount;
		if (disablePixelLights)
			QualitySettings.pixelLightCount = 0;

		CopyCameraSettings(c, r);
		Material material = surface.sharedMaterial;

		if (mode >= SurfaceRenderMode.Simple)
		{
			if (IsCameraBelowSurface(c))
			{
				if (c == Camera.main && !c.GetComponent(typeof(UnderwaterTintEffect)))
					c.gameObject.AddComponent(typeof(UnderwaterTintEffect));
				UnderwaterTintEffect tint = c.GetComponent(typeof(UnderwaterTintEffect)) as UnderwaterTintEffect;
				if (tint)
				{
					tint.enabled = true;
					tint.waterSurface = this;
				}
				underwater = true;
			}
			else
			{
				UnderwaterTintEffect tint = c.GetComponent(typeof(UnderwaterTintEffect)) as UnderwaterTintEffect;
				if (tint && tint.enabled)
					tint.enabled = false;
				if (!reflectionOn)
				{
					SetPair(0, false);
				}
				else
				{
					SetPair(0, true);
					RenderReflection(c, r, p, n, material, surface);
				}
			}
		}

		if (disablePixelLights)
			QualitySettings.pixelLightCount = savedPixelLights;

		if (sunTransform)
		{
			Vector3 f = sunTransform.forwardAxis;
			material.SetVectorAsColor(LightDirectionProperty, new Vector4(f.x, f.y, f.z, 0.0f));
		}
		if (!m_DepthTexturesSupported)
			depthFeature = false;
		SetPair(1, feature2);
		SetPair(2, depthFeature);
		SetPair(3, feature4);

		Shader shader = material.shader;
		int level;
		if (underwater)
		{
			c.depthTextureMode = c.depthTextureMode | 1;
			level = 50;
		}
		else if (mode == SurfaceRenderMode.Plain)
		{
			level = 100;
		}
		else
		{
			level = mode == SurfaceRenderMode.Reflective ? 400 : mode == SurfaceRenderMode.Simple ? 300 : 500;
			if (depthFeature)
				c.depthTextureMode = c.depthTextureMode | 1;
		}
		if (shader)
			shader.maximumLOD = level;
		s_InsideRendering = false;
	}

	void RenderReflection(Camera c, Camera r, Vector3 p, Vector3 n, Material material, Renderer surface)
	{
		r.depthTextureMode = 0;
		r.renderingPath = 1;
		PlanarReflectionRig.RenderReflected(c, r, p, n, clipPlaneOffset,
			reflectLayers.value & ~PlanarReflectionRig.WaterLayerBit, m_ReflectionTexture, false);
		material.SetTexture(ReflectionTextureProperty, m_ReflectionTexture);
		Matrix4x4 toTexture = Matrix4x4.TRS(new Vector3(0.5f, 0.5f, 0.5f), Quaternion.identity,
			new Vector3(0.5f, 0.5f, 0.5f));
		material.SetMatrix(ReflectionProjectionProperty,
			toTexture * c.projectionMatrix * c.worldToCameraMatrix * surface.localToWorldMatrix);
	}

	public Camera EnsureReflectionObjects(Camera source)
	{
		if (GetEffectiveMode() == SurfaceRenderMode.Plain)
			return null;
		m_ReflectionTexture = PlanarReflectionRig.EnsureTexture(m_ReflectionTexture, ref m_CurrentTextureSize,
			textureSize, TexturePrefix, GetInstanceID());
		Camera r = PlanarReflectionRig.Lookup(m_ReflectionCameras, source);
		if (!r)
		{
			r = PlanarReflectionRig.MakeCamera(CameraPrefix, GetInstanceID(), source, transform);
			m_ReflectionCameras[source] = r;
		}
		return r;
	}

	public void CopyCameraSettings(Camera source, Camera dest)
	{
		if (!dest)
			return;
		PlanarReflectionRig.CopySettings(source, dest);
		dest.depthTextureMode = 0;
		dest.renderingPath = 1;
	}

	public void UpdateSurfaceMaterial()
	{
		Renderer surface = renderer;
		if (!surface)
			return;
		Material material = surface.sharedMaterial;
		if (!material)
			return;
		// Displaced every frame: the waves go on moving.
		Mesh mesh = GetSurfaceMesh();
		bool displaced = m_Manager && mesh && m_Manager.DisplaceMesh(mesh, transform);
		m_MeshDisplaced = m_MeshDisplaced || displaced;

		material.SetVectorAsColor(VectorV2Property, new Vector4(vectorV2.x, vectorV2.y, vectorV2.z, 0.0f));
		material.SetVectorAsColor(VectorV3Property, new Vector4(vectorV3.x, vectorV3.y, vectorV3.z, scalarS3));
		material.SetVectorAsColor(VectorV4Property, vectorV4);
		material.SetFloat(ScalarS1Property, scalarS1);
		material.SetVectorAsColor(VectorV1Property, new Vector4(vectorV1.x, vectorV1.y, vectorV1.z, 0.0f));

		Vector4 s = WaveAnimation.Scales(waveScale);
		Vector4 offset = WaveAnimation.Offsets(waveSpeed, s, Time.timeSinceLevelLoad / 20.0);
		material.SetVectorAsColor(RefractiveWaterSurface.WaveOffsetProperty, offset);
		material.SetVectorAsColor(RefractiveWaterSurface.WaveScaleVectorProperty, s);
		Vector3 size = surface.bounds.fullSize;
		material.SetMatrix(RefractiveWaterSurface.FirstWaveMatrixProperty, Matrix4x4.TRS(
			new Vector3(offset.x, offset.y, 0.0f), Quaternion.identity, new Vector3(size.x * s.x, size.z * s.y, 1.0f)));
		material.SetMatrix(RefractiveWaterSurface.SecondWaveMatrixProperty, Matrix4x4.TRS(
			new Vector3(offset.z, offset.w, 0.0f), Quaternion.identity, new Vector3(size.x * s.z, size.z * s.w, 1.0f)));
	}

	public void OnDisable()
	{
		if (m_ReflectionTexture)
		{
			Object.DestroyImmediate(m_ReflectionTexture);
			m_ReflectionTexture = null;
		}
		PlanarReflectionRig.DestroyCameras(m_ReflectionCameras);
		if (m_MeshDisplaced)
		{
			Mesh mesh = GetSurfaceMesh();
			if (mesh)
			{
				Vector3[] vertices = mesh.vertices;
				Vector3[] normals = mesh.normals;
				for (int i = 0; i < vertices.Length; ++i)
					vertices[i].y = 0.0f;
				for (int i = 0; i < normals.Length; ++i)
					normals[i] = new Vector3(0.0f, 1.0f, 0.0f);
				mesh.vertices = vertices;
				mesh.normals = normals;
			}
		}
		Shader.DisableKeyword(KeywordsOff[0]);
		Shader.DisableKeyword(KeywordsOn[0]);
		Shader.DisableKeyword(KeywordsOn[3]);
		Shader.DisableKeyword(KeywordsOff[3]);
		Shader.DisableKeyword(KeywordsOn[2]);
		Shader.DisableKeyword(KeywordsOff[2]);
		Shader.DisableKeyword(KeywordsOn[1]);
		Shader.DisableKeyword(KeywordsOff[1]);
	}

	public Vector3 GetDisplacedPoint(Vector3 world)
	{
		WaveFieldManager m = WaveFieldManager.Instance;
		Vector4 f = m.GetMaterialVector(WaveFrequencyProperty);
		Vector4 h = m.GetMaterialVector(WaveAmplitudeProperty);
		float t = m.clock;
		Vector3 scale = transform.localScale;
		Vector3 position = transform.position;
		Vector3 l = transform.InverseTransformPoint(world);
		float ox = position.x / scale.x;
		float oz = position.z / scale.z;
		l.x += ox;
		l.z += oz;
		float s1 = Mathf.Sin(f.x * l.x + t * f.z);
		float s2 = Mathf.Sin(f.y * l.z + t * f.w);
		l.y = (h.x / scale.y) * s1 + (h.z / scale.y) * s2;
		l.y += m.GetHeightOffset(l, transform);
		l.x -= ox;
		l.z -= oz;
		return transform.TransformPoint(l);
	}

	public Vector3 GetSurfaceNormal(Vector3 world, float step)
	{
		Vector3 p1 = GetDisplacedPoint(world + new Vector3(-step, 0.0f, 0.0f));
		Vector3 p2 = GetDisplacedPoint(world + new Vector3(-step, 0.0f, step));
		Vector3 p3 = GetDisplacedPoint(world);
		return Vector3.UnitVector(Vector3.CrossProduct(p1 - p2, p1 - p3));
	}
}
