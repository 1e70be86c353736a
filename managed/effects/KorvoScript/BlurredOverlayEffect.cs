using System;
using KorvoEngine;

// A half-size prepass, a quarter-size copy blurred in exactly two rounds,
// a combine of the source with the blurred texture into a full-size
// texture, and a final pass of that into the destination.
[Serializable]
public class BlurredOverlayEffect : FilterEffectBase
{
	public const string OffsetsProperty = GlowFlareEffect.OffsetsProperty;
	public const string CompositeIntensityProperty = GlowFlareEffect.CompositeIntensityProperty;
	public const string SecondValueProperty = "_SecondValue";
	public const string BlurredTextureProperty = "_OverlayTex";
	public const string FinalValueProperty = "_FinalValue";

	public Shader combineShader;
	public Material combineMaterial;
	public Shader blurShader;
	public Material blurMaterial;
	public Shader passShader;
	public Material passMaterial;
	public float combineValue;
	public float finalValue;
	public float combineValue2;
	public float spread;

	public BlurredOverlayEffect()
	{
		combineValue = 0.375f;
		finalValue = 0.2f;
		combineValue2 = 0.1f;
		spread = 1.5f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		float aspect = (source.width * 1.0f) / (source.height * 1.0f);
		float basis = 0.001953125f;
		RenderTexture full = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
		RenderTexture half = RenderTexture.GetTemporary(checked((int)(source.width / 2.0f)), checked((int)(source.height / 2.0f)), 0, RenderTextureFormat.Default);
		RenderTexture q1 = RenderTexture.GetTemporary(checked((int)(source.width / 4.0f)), checked((int)(source.height / 4.0f)), 0, RenderTextureFormat.Default);
		RenderTexture q2 = RenderTexture.GetTemporary(checked((int)(source.width / 4.0f)), checked((int)(source.height / 4.0f)), 0, RenderTextureFormat.Default);
		Graphics.Blit(source, half, passMaterial, 0);
		Graphics.Blit(half, q1);
		for (int i = 0; i < 2; i++)
		{
			blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * basis, 0f, 0f));
			Graphics.Blit(q1, q2, blurMaterial);
			blurMaterial.SetColor(OffsetsProperty, new Color(basis * spread / aspect, 0f, 0f, 0f));
			Graphics.Blit(q2, q1, blurMaterial);
		}
		combineMaterial.SetFloat(CompositeIntensityProperty, combineValue);
		combineMaterial.SetFloat(SecondValueProperty, combineValue2);
		combineMaterial.SetTexture(BlurredTextureProperty, q1);
		Graphics.Blit(source, full, combineMaterial);
		passMaterial.SetFloat(FinalValueProperty, finalValue);
		Graphics.Blit(full, destination, passMaterial, 1);
		RenderTexture.ReleaseTemporary(full);
		RenderTexture.ReleaseTemporary(half);
		RenderTexture.ReleaseTemporary(q1);
		RenderTexture.ReleaseTemporary(q2);
	}

	public virtual void PrepareMaterials()
	{
		combineMaterial = RequireMaterial(combineShader, combineMaterial);
		blurMaterial = RequireMaterial(blurShader, blurMaterial);
		passMaterial = RequireMaterial(passShader, passMaterial);
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(false);
	}

	public override void Main()
	{
	}
}
