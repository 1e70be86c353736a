using KorvoEngine;

// Makes the camera image glow for a moment, then switches itself off. The
// image is downsampled to a quarter of its size through a tinting shader,
// blurred with four-tap cone passes, copied to the destination unchanged,
// and the blurred glow is added over it. tint.r is the flash level: each
// render lowers it by 0.75 a second while it is above 0, and the first
// render after which it is at or below 0 disables the component (that
// render still draws).
public class FlashGlowEffect : MonoBehaviour
{
	public const float FadePerSecond = 0.75f;

	public Shader compositeShader;
	Material m_CompositeMaterial;
	public Shader blurShader;
	Material m_BlurMaterial;
	public Shader downsampleShader;
	Material m_DownsampleMaterial;
	public float glowIntensity = 1.5f;
	public int blurIterations = 3;
	public float blurSpread = 0.7f;
	public Color tint = new Color(1f, 1f, 1f, 0f);

	Material compositeMaterial { get { return m_CompositeMaterial = EffectSupport.MaterialFor(compositeShader, m_CompositeMaterial); } }
	Material blurMaterial { get { return m_BlurMaterial = EffectSupport.MaterialFor(blurShader, m_BlurMaterial); } }
	Material downsampleMaterial { get { return m_DownsampleMaterial = EffectSupport.MaterialFor(downsampleShader, m_DownsampleMaterial); } }

	// A missing blur or composite shader disables the effect as a missing
	// downsample shader does (only that one is reported): the render step
	// would otherwise fail on every frame and never write the image.
	void Start()
	{
		if (!SystemInfo.supportsImageEffects)
		{
			enabled = false;
			return;
		}
		if (!downsampleShader)
		{
			Debug.ReportInfo("The flash glow needs its downsample shader; it is switched off.");
			enabled = false;
			return;
		}
		if (!blurShader || !compositeShader)
		{
			enabled = false;
			return;
		}
		if (!blurMaterial.shader.isSupported)
			enabled = false;
		if (!compositeMaterial.shader.isSupported)
			enabled = false;
		if (!downsampleMaterial.shader.isSupported)
			enabled = false;
	}

	void OnDisable()
	{
		EffectSupport.Destroy(m_CompositeMaterial);
		EffectSupport.Destroy(m_BlurMaterial);
		EffectSupport.Destroy(m_DownsampleMaterial);
	}

	void DownsamplePass(RenderTexture source, RenderTexture destination)
	{
		if (tint.r > 0f)
			tint.r -= FadePerSecond * Time.deltaTime;
		Material m = downsampleMaterial;
		m.primaryColor = new Color(tint.r, tint.r, tint.r, tint.a / 4f);
		Graphics.Blit(source, destination, m);
	}

	void ConePass(RenderTexture source, RenderTexture destination, int iteration)
	{
		float off = 0.5f + iteration * blurSpread;
		Graphics.BlitMultiTap(source, destination, blurMaterial, new Vector2[] {
			new Vector2(off, off), new Vector2(-off, off), new Vector2(off, -off), new Vector2(-off, -off) });
	}

	void GlowPass(RenderTexture source, RenderTexture destination)
	{
		Material m = compositeMaterial;
		m.primaryColor = new Color(1f, 1f, 1f, Mathf.Clamp(glowIntensity, 0f, 1f));
		Graphics.Blit(source, destination, m);
	}

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		glowIntensity = Mathf.Clamp(glowIntensity, 0f, 10f);
		blurIterations = Mathf.Clamp(blurIterations, 0, 30);
		blurSpread = Mathf.Clamp(blurSpread, 0.5f, 1f);
		RenderTexture a = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, EffectSupport.DefaultFormat);
		RenderTexture b = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, EffectSupport.DefaultFormat);
		DownsamplePass(source, a);
		blurMaterial.primaryColor = new Color(1f, 1f, 1f, 0.25f + Mathf.Clamp((glowIntensity - 1f) / 4f, 0f, 1f));
		bool toggle = true;
		for (int i = 0; i < blurIterations; i++)
		{
			if (toggle)
				ConePass(a, b, i);
			else
				ConePass(b, a, i);
			toggle = !toggle;
		}
		Graphics.Blit(source, destination);
		GlowPass(toggle ? a : b, destination);
		RenderTexture.ReleaseTemporary(a);
		RenderTexture.ReleaseTemporary(b);
		if (tint.r <= 0f)
			enabled = false;
	}
}
