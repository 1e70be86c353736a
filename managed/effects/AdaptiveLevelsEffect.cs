using KorvoEngine;

// Adjusts the camera image by a level that follows its content slowly, as
// an eye adapts to brightness. Each frame the image is reduced to one texel
// by halving, a stored one-texel level moves a little towards it, and the
// image is drawn through a shader that reads that level. The level lives in
// two one-texel render textures used in turn: each frame reads the older
// and writes the other.
public class AdaptiveLevelsEffect : MonoBehaviour
{
	// Shared with the adapt and apply shaders.
	public const string LevelProperty = "_LevelTex";
	public const string ReductionProperty = "_ReductionTex";
	public const string AdaptationProperty = "_Adaptation";
	// The rate again as a grey colour: fixed-function stages read colours.
	public const string AdaptationRateProperty = "_AdaptationRate";

	RenderTexture[] m_LevelTextures;
	public Shader firstPassShader;
	Material m_FirstPassMaterial;
	public Shader reduceShader;
	Material m_ReduceMaterial;
	public Shader adaptShader;
	Material m_AdaptMaterial;
	public Shader applyShader;
	Material m_ApplyMaterial;
	public float adaptationSpeed = 0.02f;
	public float firstLimit = 0.2f;
	public float secondLimit = 0.6f;
	int m_Current = 0;

	public AdaptiveLevelsEffect()
	{
		m_LevelTextures = new RenderTexture[2];
	}

	Material firstPassMaterial { get { return m_FirstPassMaterial = EffectSupport.MaterialFor(firstPassShader, m_FirstPassMaterial); } }
	Material reduceMaterial { get { return m_ReduceMaterial = EffectSupport.MaterialFor(reduceShader, m_ReduceMaterial); } }
	Material adaptMaterial { get { return m_AdaptMaterial = EffectSupport.MaterialFor(adaptShader, m_AdaptMaterial); } }
	Material applyMaterial { get { return m_ApplyMaterial = EffectSupport.MaterialFor(applyShader, m_ApplyMaterial); } }

	// A missing shader disables the effect as an unsupported one does: the
	// render step would otherwise fail on every frame and never write the
	// camera's image.
	void Start()
	{
		if (!SystemInfo.supportsImageEffects)
		{
			enabled = false;
			return;
		}
		if (!EffectSupport.Runs(adaptShader) || !EffectSupport.Runs(applyShader) ||
			!EffectSupport.Runs(firstPassShader) || !EffectSupport.Runs(reduceShader))
			enabled = false;
	}

	void OnEnable()
	{
		if (m_LevelTextures == null || m_LevelTextures.Length != 2)
			m_LevelTextures = new RenderTexture[2];
		for (int i = 0; i < 2; i++)
		{
			if (!m_LevelTextures[i])
			{
				m_LevelTextures[i] = new RenderTexture(1, 1, 32);
				m_LevelTextures[i].hideFlags = EffectSupport.RuntimeHideFlags;
			}
		}
	}

	void OnDisable()
	{
		if (m_LevelTextures != null)
		{
			for (int i = 0; i < m_LevelTextures.Length; i++)
			{
				EffectSupport.Destroy(m_LevelTextures[i]);
				m_LevelTextures[i] = null;
			}
		}
		EffectSupport.Destroy(m_FirstPassMaterial);
		EffectSupport.Destroy(m_ReduceMaterial);
		EffectSupport.Destroy(m_AdaptMaterial);
		EffectSupport.Destroy(m_ApplyMaterial);
	}

	// The share of the way to move this frame: the speed is per 1/30 s.
	public static float AdaptationRate(float speed, float deltaTime)
	{
		return Mathf.Clamp(1f - Mathf.Pow(1f - speed, 30f * deltaTime), 0.01f, 1f);
	}

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		RenderTexture r = RenderTexture.GetTemporary(source.width / 1, source.height / 1, 0, EffectSupport.DefaultFormat);
		Graphics.Blit(source, r, firstPassMaterial);
		while (r.width > 1 || r.height > 1)
		{
			int w = Mathf.Max(r.width / 2, 1), h = Mathf.Max(r.height / 2, 1);
			RenderTexture t = RenderTexture.GetTemporary(w, h, 0, EffectSupport.DefaultFormat);
			Graphics.Blit(r, t, reduceMaterial);
			RenderTexture.ReleaseTemporary(r);
			r = t;
		}
		Adapt(r);
		Material apply = applyMaterial;
		apply.SetTexture(LevelProperty, m_LevelTextures[m_Current]);
		Graphics.Blit(source, destination, apply);
		RenderTexture.ReleaseTemporary(r);
	}

	void Adapt(RenderTexture reduction)
	{
		int previous = m_Current;
		m_Current = (m_Current + 1) % 2;
		float rate = AdaptationRate(adaptationSpeed, Time.deltaTime);
		Material adapt = adaptMaterial;
		adapt.SetTexture(ReductionProperty, reduction);
		adapt.SetVectorAsColor(AdaptationProperty, new Vector4(rate, firstLimit, secondLimit, 0f));
		adapt.SetColor(AdaptationRateProperty, new Color(rate, rate, rate, rate));
		Graphics.Blit(m_LevelTextures[previous], m_LevelTextures[m_Current], adapt);
	}
}
