using System;
using KorvoEngine;

// A full-size pass over the camera's depth texture, a half-size copy of it
// blurred blurPasses times, and the source composited with both. Needs the
// depth render-texture format; turns the camera's depth texture on.
[Serializable]
public class DepthOverlayBlurEffect : FilterEffectBase
{
	public const string OffsetsProperty = GlowFlareEffect.OffsetsProperty;
	public const string FullTextureProperty = "_FullTex";
	public const string BlurredTextureProperty = "_BlurredTex";
	public const string AddIntensityProperty = GlowFlareEffect.AddIntensityProperty;

	public Shader blurShader;
	public Material blurMaterial;
	public Shader depthShader;
	public Material depthMaterial;
	public Shader compositeShader;
	public Material compositeMaterial;
	public float gain;
	public int blurPasses;
	public float spread;

	public DepthOverlayBlurEffect()
	{
		gain = 0.5f;
		blurPasses = 1;
		spread = 1.0f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		float aspect = (source.width * 1.0f) / (source.height * 1.0f);
		float basis = 0.001953125f;
		RenderTexture full = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
		RenderTexture half = RenderTexture.GetTemporary(source.width / 2, source.height / 2, 0, RenderTextureFormat.Default);
		RenderTexture half2 = RenderTexture.GetTemporary(source.width / 2, source.height / 2, 0, RenderTextureFormat.Default);
		Graphics.Blit(source, full, depthMaterial);
		Graphics.Blit(full, half);
		for (int i = 0; i < blurPasses; i++)
		{
			blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * basis, 0f, 0f));
			Graphics.Blit(half, half2, blurMaterial);
			blurMaterial.SetColor(OffsetsProperty, new Color(basis * spread / aspect, 0f, 0f, 0f));
			Graphics.Blit(half2, half, blurMaterial);
		}
		compositeMaterial.SetTexture(FullTextureProperty, full);
		compositeMaterial.SetTexture(BlurredTextureProperty, half);
		compositeMaterial.SetFloat(AddIntensityProperty, gain);
		Graphics.Blit(source, destination, compositeMaterial);
		RenderTexture.ReleaseTemporary(full);
		RenderTexture.ReleaseTemporary(half);
		RenderTexture.ReleaseTemporary(half2);
	}

	public virtual void OnEnable()
	{
		camera.depthTextureMode = camera.depthTextureMode | 1;
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(true);
	}

	public virtual void PrepareMaterials()
	{
		blurMaterial = RequireMaterial(blurShader, blurMaterial);
		depthMaterial = RequireMaterial(depthShader, depthMaterial);
		compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
	}

	public override void Main()
	{
	}
}
