using System;
using KorvoEngine;

// One blit whose strengths are handed to the shader scaled by 80/512 and,
// horizontally, by the image's aspect ratio.
[Serializable]
public class StrengthVectorEffect : FilterEffectBase
{
	public const string StrengthProperty = GlowFlareEffect.AddIntensityProperty;

	public Shader shader;
	public Material material;
	public float amountX;
	public float amountY;

	public StrengthVectorEffect()
	{
		amountX = 0.05f;
		amountY = 0.05f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		float scale = 0.15625f;
		float aspect = (source.width * 1.0f) / (source.height * 1.0f);
		material.SetColor(StrengthProperty, new Color(amountX * aspect * scale, amountY * scale, amountX * aspect * scale, amountY * scale));
		Graphics.Blit(source, destination, material);
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(false);
	}

	public virtual void PrepareMaterials()
	{
		material = RequireMaterial(shader, material);
	}

	public override void Main()
	{
	}
}
