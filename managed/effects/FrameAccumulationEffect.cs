using KorvoEngine;

// Leaves trails behind moving things: a full-size render texture holds a
// running blend of past frames, each new frame is drawn into it with the
// weight 1 - blendAmount, and the blend is shown. The texture is remade
// whenever the source size changes (a screen rotation) and destroyed on
// disable.
public class FrameAccumulationEffect : ShaderEffectBase
{
	// Shared with the accumulation shader.
	public const string AccumulationProperty = "_AccumTex";
	public const string WeightProperty = "_Weight";
	// The weight again as a grey colour: fixed-function stages read colours.
	public const string WeightColorProperty = "_WeightColor";
	public const float MaxBlendAmount = 0.92f;

	RenderTexture m_Accumulation;
	public float blendAmount = 0.8f;
	public bool extraSmoothing = false;

	new void Start()
	{
		if (!SystemInfo.supportsRenderTextures)
		{
			enabled = false;
			return;
		}
		base.Start();
	}

	new void OnDisable()
	{
		base.OnDisable();
		Object.DestroyImmediate(m_Accumulation);
	}

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		if (!m_Accumulation || m_Accumulation.width != source.width || m_Accumulation.height != source.height)
		{
			Object.DestroyImmediate(m_Accumulation);
			m_Accumulation = new RenderTexture(source.width, source.height, 0);
			m_Accumulation.hideFlags = EffectSupport.RuntimeHideFlags;
			Graphics.Blit(source, m_Accumulation);
		}
		if (extraSmoothing)
		{
			RenderTexture t = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, EffectSupport.DefaultFormat);
			Graphics.Blit(m_Accumulation, t);
			Graphics.Blit(t, m_Accumulation);
			RenderTexture.ReleaseTemporary(t);
		}
		blendAmount = Mathf.Clamp(blendAmount, 0f, MaxBlendAmount);
		Material m = material;
		m.SetTexture(AccumulationProperty, m_Accumulation);
		float weight = 1f - blendAmount;
		m.SetFloat(WeightProperty, weight);
		m.SetColor(WeightColorProperty, new Color(weight, weight, weight, weight));
		Graphics.Blit(source, m_Accumulation, m);
		Graphics.Blit(m_Accumulation, destination);
	}
}
