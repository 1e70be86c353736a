using KorvoEngine;
using Object = KorvoEngine.Object;

// A soft projected shadow for one target: a child camera renders the target
// alone (its parts on the target's own layer move to the shadow layer for that
// render) into a texture from this object's position, a darkening pass greys
// it, and a projector from the same place lays it, faded by the falloff
// texture, on everything but the target.
public class CProjectedShadow : MonoBehaviour
{
	public GameObject m_Target;
	public Texture m_FalloffTexture;
	public RenderTexture m_ShadowTexture;
	public GameObject m_ShadowCameraObject;
	public Material m_DarkeningMaterial;
	public Material m_ProjectorMaterial;
	public float m_ExtraRange = 10.0F;
	public float m_ShadowGrey = 0.3F;
	public int m_TextureSize = 256;
	public int m_SavedPixelLightCount = 0;
	public int m_SavedTargetLayer = 0;
	public int m_TargetLayerAtStart = 0;

	public static int s_ShadowLayer;
	public static string s_DarkenShader;
	public static string s_ProjectorShader;

	public const string ShadowCameraName = "Shadow Camera";
	public const string FalloffProperty = "_FalloffTex";
	public const string ShadowProperty = "_ShadowTex";

	static CProjectedShadow()
	{
		s_ShadowLayer = 31;
		// Turns the rendered target into its shadow: the material's grey is
		// added, so the darkest shadow is that grey and the white background
		// stays white (and leaves the receivers untouched).
		s_DarkenShader =
			"Shader \"Hidden/Shadow Darken\" {\n" +
			"  Properties { _Color (\"Color\", Color) = (0.3, 0.3, 0.3, 0.3) }\n" +
			"  SubShader { Pass {\n" +
			"    ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n" +
			"    Blend One One\n" +
			"    Color [_Color]\n" +
			"  } }\n" +
			"  Fallback Off\n" +
			"}\n";
		// Multiplies the receivers by the shadow texture, faded towards white
		// where the falloff texture's alpha (over the same footprint) falls.
		s_ProjectorShader =
			"Shader \"Hidden/Shadow Projector\" {\n" +
			"  Properties {\n" +
			"    _ShadowTex (\"Shadow\", 2D) = \"white\" { TexGen ObjectLinear }\n" +
			"    _FalloffTex (\"Falloff\", 2D) = \"white\" { TexGen ObjectLinear }\n" +
			"  }\n" +
			"  SubShader { Pass {\n" +
			"    ZWrite Off Fog { Color (1, 1, 1) }\n" +
			"    Blend DstColor Zero\n" +
			"    Offset -1, -1\n" +
			"    SetTexture [_ShadowTex] { combine texture matrix [_Projector] }\n" +
			"    SetTexture [_FalloffTex] { constantColor (1, 1, 1, 1) combine previous lerp(texture) constant matrix [_Projector] }\n" +
			"  } }\n" +
			"  Fallback Off\n" +
			"}\n";
	}

	void Start()
	{
		if (m_Target == null)
		{
			Debug.ReportInfo("The projected shadow has no target and turns itself off");
			enabled = false;
			return;
		}
		m_TargetLayerAtStart = m_Target.layer;
		if (m_TargetLayerAtStart == 0)
			Debug.ReportInfo("The shadow's target is on the default layer: it shadows layer 0");
		m_ShadowCameraObject = new GameObject(ShadowCameraName, typeof(Camera), typeof(Projector), typeof(CShadowCameraHook));
		Camera eye = m_ShadowCameraObject.camera;
		eye.clearFlags = 2;
		eye.backgroundColor = Color.white;
		eye.cullingMask = 1 << (s_ShadowLayer & 31);
		eye.orthographicMode = true;
		eye.aspect = 1.0F;
		Projector projector = m_ShadowCameraObject.GetComponent(typeof(Projector)) as Projector;
		projector.orthographicMode = true;
		projector.ignoreLayers = 1 << (m_TargetLayerAtStart & 31);
		projector.material = GetProjectorMaterial();
		projector.material.SetTexture(FalloffProperty, m_FalloffTexture);
		Transform mount = m_ShadowCameraObject.transform;
		mount.parent = transform;
		mount.localPosition = Vector3.zero;
		mount.localRotation = Quaternion.identity;
	}

	void LateUpdate()
	{
		if (m_ShadowTexture == null)
		{
			m_ShadowTexture = new RenderTexture(m_TextureSize, m_TextureSize, 16);
			m_ShadowTexture.isPowerOfTwo = true;
			m_ShadowCameraObject.camera.targetTexture = m_ShadowTexture;
			GetProjectorMaterial().SetTexture(ShadowProperty, m_ShadowTexture);
		}
		UpdateProjection();
	}

	void OnDisable()
	{
		Object.Destroy(m_ShadowTexture);
		m_ShadowTexture = null;
	}

	public void UpdateProjection()
	{
		Vector3 center = m_Target.transform.position;
		float size = 5.0F;
		Renderer shape = m_Target.renderer;
		if (shape != null)
		{
			Bounds b = shape.bounds;
			center = b.center;
			size = b.extent.length;
		}
		size = size * 1.05F;
		float d = Vector3.DistanceBetween(transform.position, center);
		m_ShadowCameraObject.transform.LookAt(center, new Vector3(0F, 1F, 0F));
		Camera eye = m_ShadowCameraObject.camera;
		eye.orthographicSize = size;
		eye.nearClipPlane = d - size;
		eye.farClipPlane = d + size;
		Projector projector = m_ShadowCameraObject.GetComponent(typeof(Projector)) as Projector;
		projector.orthographicHalfSize = size;
		projector.nearClipPlane = d;
		projector.farClipPlane = d + m_ExtraRange;
		projector.material.SetTexture(ShadowProperty, m_ShadowTexture);
	}

	public static void ReplaceLayer(Transform root, int newLayer, int oldLayer)
	{
		if (root.gameObject.layer == oldLayer)
			root.gameObject.layer = newLayer;
		foreach (Transform child in root)
			ReplaceLayer(child, newLayer, oldLayer);
	}

	public void BeginShadowRender()
	{
		m_SavedPixelLightCount = QualitySettings.pixelLightCount;
		m_SavedTargetLayer = m_Target.layer;
		ReplaceLayer(m_Target.transform, s_ShadowLayer, m_SavedTargetLayer);
	}

	public void EndShadowRender()
	{
		ReplaceLayer(m_Target.transform, m_SavedTargetLayer, s_ShadowLayer);
		Material m = GetDarkeningMaterial();
		float grey = m_ShadowGrey;
		m.primaryColor = new Color(grey, grey, grey, grey);
		GL.PushMatrix();
		GL.LoadOrtho();
		for (int p = 0; p < m.passCount; ++p)
		{
			m.SetPass(p);
			GL.Begin(7);
			GL.TexCoord2(0F, 0F); GL.Vertex3(0F, 0F, -99.99F);
			GL.TexCoord2(1F, 0F); GL.Vertex3(1F, 0F, -99.99F);
			GL.TexCoord2(1F, 1F); GL.Vertex3(1F, 1F, -99.99F);
			GL.TexCoord2(0F, 1F); GL.Vertex3(0F, 1F, -99.99F);
			GL.End();
		}
		GL.PopMatrix();
		QualitySettings.pixelLightCount = m_SavedPixelLightCount;
	}

	static Material Made(string source)
	{
		Material made = new Material(source);
		made.shader.hideFlags = 13;
		made.hideFlags = 13;
		return made;
	}

	public Material GetDarkeningMaterial()
	{
		if (m_DarkeningMaterial == null)
			m_DarkeningMaterial = Made(s_DarkenShader);
		return m_DarkeningMaterial;
	}

	public Material GetProjectorMaterial()
	{
		if (m_ProjectorMaterial == null)
			m_ProjectorMaterial = Made(s_ProjectorShader);
		return m_ProjectorMaterial;
	}
}
