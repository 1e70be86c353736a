using System;
using KorvoEngine;

// A glow from a quarter-size copy of the image: two plain copies down, one
// vertical and one horizontal blur blit whose offsets are in texels of the
// quarter texture, then the source composited with the blurred texture.
[Serializable]
public class QuarterGlowEffect : FilterEffectBase
{
	public const string OffsetsProperty = GlowFlareEffect.OffsetsProperty;
	public const string BlurredTextureProperty = "_GlowTex";
	public const string AddIntensityProperty = GlowFlareEffect.AddIntensityProperty;
	public const string ThresholdProperty = GlowFlareEffect.ThresholdProperty;

	public Material blurMaterial;
	public Material compositeMaterial;
	public Shader blurShader;
	public Shader compositeShader;
	public float gain;
	public float cutoff;
	public float spread;

	public QuarterGlowEffect()
	{
		gain = 0.5f;
		cutoff = 0.0f;
		spread = 1.0f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		RenderTexture half = RenderTexture.GetTemporary(checked((int)(source.width / 2.0f)), checked((int)(source.height / 2.0f)), 0, RenderTextureFormat.Default);
		RenderTexture q1 = RenderTexture.GetTemporary(checked((int)(source.width / 4.0f)), checked((int)(source.height / 4.0f)), 0, RenderTextureFormat.Default);
		RenderTexture q2 = RenderTexture.GetTemporary(checked((int)(source.width / 4.0f)), checked((int)(source.height / 4.0f)), 0, RenderTextureFormat.Default);
		Graphics.Blit(source, half);
		Graphics.Blit(half, q1);
		blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * 1.0f / q1.height, 0f, 0f));
		Graphics.Blit(q1, q2, blurMaterial);
		blurMaterial.SetColor(OffsetsProperty, new Color(spread * 1.0f / q1.width, 0f, 0f, 0f));
		Graphics.Blit(q2, q1, blurMaterial);
		compositeMaterial.SetTexture(BlurredTextureProperty, q1);
		compositeMaterial.SetFloat(AddIntensityProperty, gain);
		compositeMaterial.SetFloat(ThresholdProperty, cutoff);
		Graphics.Blit(source, destination, compositeMaterial);
		RenderTexture.ReleaseTemporary(half);
		RenderTexture.ReleaseTemporary(q1);
		RenderTexture.ReleaseTemporary(q2);
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(false);
	}

	public virtual void PrepareMaterials()
	{
		compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
		blurMaterial = RequireMaterial(blurShader, blurMaterial);
	}

	public override void Main()
	{
	}
}
