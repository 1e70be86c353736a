using KorvoEngine;

// Lays two tiled textures over the camera image with random placement and
// strength, for a flickering, noisy look. The flicker layer is tiled at
// flickerTexelSize screen pixels per texel and moves every frame; the jump
// layer is tiled one texel per pixel, jumps to a new place at random moments
// (jumpRate a second on average) and jitters slightly around it. The
// secondary shader is used where the device runs it and the primary is not
// preferred.
public class RandomOverlayEffect : MonoBehaviour
{
	// Shared with the overlay shaders.
	public const string FlickerTextureProperty = "_FlickerTex";
	public const string JumpTextureProperty = "_JumpTex";
	public const string FlickerPlacementProperty = "_FlickerPlacement";
	public const string JumpPlacementProperty = "_JumpPlacement";
	public const string StrengthProperty = "_OverlayStrength";

	public Texture flickerTexture;
	public Texture jumpTexture;
	public Shader primaryShader;
	public Shader secondaryShader;
	Material m_PrimaryMaterial;
	Material m_SecondaryMaterial;
	public bool preferPrimary = true;
	bool m_SecondaryUnsupported = false;
	public float flickerStrengthMin = 0.1f;
	public float flickerStrengthMax = 0.2f;
	public float flickerTexelSize = 2.0f;
	public float jumpStrengthMin = 0.05f;
	public float jumpStrengthMax = 0.25f;
	public float jumpRate = 10f;
	public float jumpJitter = 0.01f;
	float m_JumpTimeLeft = 0f;
	float m_JumpOffsetX = 0f;
	float m_JumpOffsetY = 0f;

	// The render step reads both textures' sizes: an effect without them
	// is switched off at start rather than failing on every frame.
	void Start()
	{
		if (!SystemInfo.supportsImageEffects)
		{
			enabled = false;
			return;
		}
		if (!primaryShader || !secondaryShader)
		{
			Debug.ReportInfo("The random overlay needs its primary and secondary shaders; it is switched off.");
			enabled = false;
			return;
		}
		if (!flickerTexture || !jumpTexture)
		{
			Debug.ReportInfo("The random overlay needs its flicker and jump textures; it is switched off.");
			enabled = false;
			return;
		}
		if (!primaryShader.isSupported)
		{
			enabled = false;
			return;
		}
		if (!secondaryShader.isSupported)
			m_SecondaryUnsupported = true;
	}

	Material material
	{
		get
		{
			m_PrimaryMaterial = EffectSupport.MaterialFor(primaryShader, m_PrimaryMaterial);
			if (!m_SecondaryUnsupported)
				m_SecondaryMaterial = EffectSupport.MaterialFor(secondaryShader, m_SecondaryMaterial);
			return m_SecondaryUnsupported || preferPrimary ? m_PrimaryMaterial : m_SecondaryMaterial;
		}
	}

	void OnDisable()
	{
		EffectSupport.Destroy(m_PrimaryMaterial);
		EffectSupport.Destroy(m_SecondaryMaterial);
	}

	void ClampSettings()
	{
		flickerStrengthMin = Mathf.Clamp(flickerStrengthMin, 0f, 5f);
		flickerStrengthMax = Mathf.Clamp(flickerStrengthMax, 0f, 5f);
		jumpStrengthMin = Mathf.Clamp(jumpStrengthMin, 0f, 5f);
		jumpStrengthMax = Mathf.Clamp(jumpStrengthMax, 0f, 5f);
		jumpRate = Mathf.Clamp(jumpRate, 1f, 30f);
		jumpJitter = Mathf.Clamp(jumpJitter, 0f, 1f);
		flickerTexelSize = Mathf.Clamp(flickerTexelSize, 0.1f, 50f);
	}

	// Random values are drawn in a fixed order: the jump's three, the
	// flicker offset's two, the jitter's two, then the two strengths.
	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		ClampSettings();
		if (m_JumpTimeLeft <= 0f)
		{
			m_JumpTimeLeft = Random.value * 2f / jumpRate;
			m_JumpOffsetX = Random.value;
			m_JumpOffsetY = Random.value;
		}
		m_JumpTimeLeft -= Time.deltaTime;
		Material m = material;
		m.SetTexture(FlickerTextureProperty, flickerTexture);
		m.SetTexture(JumpTextureProperty, jumpTexture);
		float s = 1f / flickerTexelSize;
		float fx = Random.value, fy = Random.value;
		m.SetVectorAsColor(FlickerPlacementProperty, new Vector4(fx, fy,
			(float)Screen.width / flickerTexture.width * s, (float)Screen.height / flickerTexture.height * s));
		float jx = m_JumpOffsetX + Random.value * jumpJitter;
		float jy = m_JumpOffsetY + Random.value * jumpJitter;
		m.SetVectorAsColor(JumpPlacementProperty, new Vector4(jx, jy,
			(float)Screen.width / jumpTexture.width, (float)Screen.height / jumpTexture.height));
		float flicker = Random.Range(flickerStrengthMin, flickerStrengthMax);
		float jump = Random.Range(jumpStrengthMin, jumpStrengthMax);
		m.SetVectorAsColor(StrengthProperty, new Vector4(flicker, jump, 0f, 0f));
		Graphics.Blit(source, destination, m);
	}
}
