using KorvoEngine;

// Which of the occlusion shader's three first passes computes the term.
public enum OcclusionPassMode
{
	Low = 0,
	Medium = 1,
	High = 2,
}

// Shades the camera image by a term computed from the camera's
// depth-and-normals texture: a first pass at 1/downsampling of the size
// (with a tiled random texture), an optional separable blur at full size,
// and a composite over the source. The shader has five passes: 0 to 2 the
// first passes, 3 the blur, 4 the composite. Needs the depth render-texture
// format; without it the effect switches itself off at start.
public class DepthOcclusionEffect : MonoBehaviour
{
	// Shared with the occlusion shader.
	public const string RandomTextureProperty = "_RandomTex";
	public const string FarCornerProperty = "_FarCorner";
	public const string TilingProperty = "_NoiseTiling";
	public const string ParamsProperty = "_Params";
	public const string BlurStepProperty = "_BlurStep";
	public const string OcclusionProperty = "_OcclusionTex";
	public const int PassCount = 5;
	const int BlurPass = 3;
	const int CompositePass = 4;
	// Depth-texture mode bit of the depth-and-normals texture.
	const int DepthNormalsBit = 2;

	public Shader shader;
	Material m_Material;
	public Texture randomTexture;
	public float radius = 0.4f;
	public OcclusionPassMode passMode = OcclusionPassMode.Medium;
	public float strength = 1.5f;
	public int blur = 2;
	public int downsampling = 2;
	public float falloff = 1.0f;
	public float threshold = 0.01f;
	bool m_Supported = false;

	// Null for a missing or destroyed shader.
	public static Material CreateMaterial(Shader shader)
	{
		if (!shader)
			return null;
		Material made = new Material(shader);
		made.hideFlags = EffectSupport.RuntimeHideFlags;
		return made;
	}

	public static void DestroyMaterial(Material material)
	{
		EffectSupport.Destroy(material);
	}

	void Start()
	{
		if (!SystemInfo.supportsImageEffects || !SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.Depth))
		{
			m_Supported = false;
			enabled = false;
			return;
		}
		CreateMaterials();
		if (!m_Material || m_Material.passCount != PassCount)
		{
			m_Supported = false;
			enabled = false;
			return;
		}
		m_Supported = true;
	}

	// Turns the camera's depth-and-normals texture on; nothing turns it off.
	void OnEnable()
	{
		camera.depthTextureMode |= DepthNormalsBit;
	}

	void OnDisable()
	{
		DestroyMaterial(m_Material);
	}

	// The random texture reaches the material once, when it is made.
	void CreateMaterials()
	{
		if (!m_Material && EffectSupport.Runs(shader))
		{
			m_Material = CreateMaterial(shader);
			m_Material.SetTexture(RandomTextureProperty, randomTexture);
		}
	}

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		if (!m_Supported || !EffectSupport.Runs(shader))
		{
			enabled = false;
			return;
		}
		CreateMaterials();
		downsampling = Mathf.Clamp(downsampling, 1, 6);
		radius = Mathf.Clamp(radius, 0.05f, 1f);
		threshold = Mathf.Clamp(threshold, 0.00001f, 0.5f);
		strength = Mathf.Clamp(strength, 0.5f, 4f);
		falloff = Mathf.Clamp(falloff, 0.2f, 2f);
		blur = Mathf.Clamp(blur, 0, 4);

		RenderTexture o = RenderTexture.GetTemporary(source.width / downsampling, source.height / downsampling, 0,
			EffectSupport.DefaultFormat);
		Camera view = camera;
		float fovRadians = view.fieldOfView * 0.5f * 0.0174532924f;
		float y = Mathf.Tan(fovRadians) * view.farClipPlane;
		float x = y * view.aspect;
		m_Material.SetVectorAsColor(FarCornerProperty, new Vector4(x, y, view.farClipPlane, 0f));
		int nw = 1, nh = 1;
		if (randomTexture)
		{
			nw = randomTexture.width;
			nh = randomTexture.height;
		}
		m_Material.SetVectorAsColor(TilingProperty, new Vector4((float)o.width / nw, (float)o.height / nh, 0f, 0f));
		m_Material.SetVectorAsColor(ParamsProperty, new Vector4(radius, threshold, 1f / falloff, strength));
		Graphics.Blit(blur == 0 ? source : null, o, m_Material, (int)passMode);

		if (blur > 0)
		{
			RenderTexture h = RenderTexture.GetTemporary(source.width, source.height, 0, EffectSupport.DefaultFormat);
			m_Material.SetVectorAsColor(BlurStepProperty, new Vector4((float)blur / source.width, 0f, 0f, 0f));
			m_Material.SetTexture(OcclusionProperty, o);
			Graphics.Blit(null, h, m_Material, BlurPass);
			RenderTexture.ReleaseTemporary(o);

			RenderTexture v = RenderTexture.GetTemporary(source.width, source.height, 0, EffectSupport.DefaultFormat);
			m_Material.SetVectorAsColor(BlurStepProperty, new Vector4(0f, (float)blur / source.height, 0f, 0f));
			m_Material.SetTexture(OcclusionProperty, h);
			Graphics.Blit(source, v, m_Material, BlurPass);
			RenderTexture.ReleaseTemporary(h);
			o = v;
		}
		m_Material.SetTexture(OcclusionProperty, o);
		Graphics.Blit(source, destination, m_Material, CompositePass);
		RenderTexture.ReleaseTemporary(o);
	}
}
