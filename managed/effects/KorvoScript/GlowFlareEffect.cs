using System;
using KorvoEngine;

// Adds a glow to the bright parts of the camera image, optionally with lens
// flares. Everything runs at a quarter of the image size: a bright pass
// with a threshold, a separable blur, ghosts tinted with four colours
// and/or horizontally stretched streaks, and a composite over the image.
[Serializable]
public class GlowFlareEffect : FilterEffectBase
{
	public const string OffsetsProperty = "_Offsets";
	public const string FlareThresholdProperty = "_FlareThreshold";
	public const string StreakTintProperty = "_StreakTint";
	public const string StretchWidthProperty = "_StretchWidth";
	public const string CompositeIntensityProperty = "_CompositeIntensity";
	public const string SourceTextureProperty = "_SourceTex";
	public const string AddIntensityProperty = "_AddIntensity";
	public const string Tint1Property = "_Tint1";
	public const string Tint2Property = "_Tint2";
	public const string Tint3Property = "_Tint3";
	public const string Tint4Property = "_Tint4";
	public const string ThresholdProperty = "_Threshold";
	public const string BrightValueProperty = "_BrightValue";
	public const string FadeValueProperty = "_FadeValue";

	public Shader ghostShader;
	public Material ghostMaterial;
	public Shader fadeShader;
	public Material fadeMaterial;
	public Shader blurShader;
	public Material blurMaterial;
	public Shader addShader;
	public Material addMaterial;
	public Shader compositeShader;
	public Material compositeMaterial;
	public Shader stretchShader;
	public Material stretchMaterial;
	public Shader brightShader;
	public Material brightMaterial;
	// Kept for scenes that store it; nothing reads it.
	public KorvoEngine.Object spareReference;
	public int compositePass;
	public float spread;
	public float brightPassValue;
	public float glowIntensity;
	public float brightThreshold;
	public int blurPasses;
	public bool flaresEnabled;
	public int streakPasses;
	public int flareMode;
	public float streakWidth;
	public float tintGain;
	public float flareCut;
	public Color tintA;
	public Color tintB;
	public Color tintC;
	public Color tintD;
	public float spareFactor;

	public GlowFlareEffect()
	{
		compositePass = 0;
		spread = 1.5f;
		brightPassValue = 0.5f;
		glowIntensity = 1.0f;
		brightThreshold = 0.5f;
		blurPasses = 2;
		flaresEnabled = false;
		streakPasses = 2;
		flareMode = 1;
		streakWidth = 3.5f;
		tintGain = 1.0f;
		flareCut = 0.3f;
		tintA = new Color(0.4f, 0.4f, 0.8f, 0.75f);
		tintB = new Color(0.4f, 0.8f, 0.8f, 0.75f);
		tintC = new Color(0.8f, 0.4f, 0.8f, 0.75f);
		tintD = new Color(0.8f, 0.4f, 0.0f, 0.75f);
		spareFactor = 1.0f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		RenderTexture half = RenderTexture.GetTemporary(source.width / 2, source.height / 2, 0, RenderTextureFormat.Default);
		RenderTexture q1 = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, RenderTextureFormat.Default);
		RenderTexture q2 = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, RenderTextureFormat.Default);
		RenderTexture q3 = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0, RenderTextureFormat.Default);
		float aspect = (source.width * 1.0f) / (source.height * 1.0f);
		float basis = 0.001953125f;
		Graphics.Blit(source, half, compositeMaterial, 2);
		Graphics.Blit(half, q1, compositeMaterial, 2);
		RenderTexture.ReleaseTemporary(half);
		BrightPass(brightThreshold, brightPassValue, q1, q2);
		if (blurPasses < 1)
			blurPasses = 1;
		for (int i = 0; i < blurPasses; i++)
		{
			float s = blurPasses * 1.0f * spread;
			blurMaterial.SetColor(OffsetsProperty, new Color(0f, s * basis, 0f, 0f));
			Graphics.Blit(i == 0 ? q2 : q1, q3, blurMaterial);
			blurMaterial.SetColor(OffsetsProperty, new Color(basis * s / aspect, 0f, 0f, 0f));
			Graphics.Blit(q3, q1, blurMaterial);
		}
		if (flaresEnabled)
		{
			if (flareMode == 0)
			{
				BrightPass(flareCut, 0f, q2, q3);
				blurMaterial.SetColor(OffsetsProperty, new Color(0f, 2.0f / (1.0f * q1.height), 0f, 0f));
				Graphics.Blit(q3, q2, blurMaterial);
				blurMaterial.SetColor(OffsetsProperty, new Color(2.0f / (1.0f * q1.width), 0f, 0f, 0f));
				Graphics.Blit(q2, q3, blurMaterial);
				FadePass(0.975f, q3, q2);
				DrawGhosts(q2, q1);
			}
			else
			{
				stretchMaterial.SetColor(FlareThresholdProperty, new Color(flareCut, 1f / (1f - flareCut), 0f, 0f));
				stretchMaterial.SetColor(StreakTintProperty, Scaled(Scaled(tintA, tintA.a), tintGain));
				Graphics.Blit(q3, q2, stretchMaterial, 2);
				Graphics.Blit(q2, q3, stretchMaterial, 3);
				stretchMaterial.SetColor(OffsetsProperty, new Color(basis * spread * 1.0f / aspect, 0f, 0f, 0f));
				stretchMaterial.SetFloat(StretchWidthProperty, streakWidth);
				Graphics.Blit(q3, q2, stretchMaterial, 1);
				stretchMaterial.SetFloat(StretchWidthProperty, streakWidth * 2f);
				Graphics.Blit(q2, q3, stretchMaterial, 1);
				stretchMaterial.SetFloat(StretchWidthProperty, streakWidth * 4f);
				Graphics.Blit(q3, q2, stretchMaterial, 1);
				for (int k = 0; k < streakPasses; k++)
				{
					blurMaterial.SetColor(OffsetsProperty, new Color(basis * streakWidth * 2f / aspect, 0f, 0f, 0f));
					Graphics.Blit(q2, q3, blurMaterial);
					blurMaterial.SetColor(OffsetsProperty, new Color(basis * streakWidth * 2f / aspect, 0f, 0f, 0f));
					Graphics.Blit(q3, q2, blurMaterial);
				}
				if (flareMode == 1)
				{
					AddFlares(1.0f, q2, q1);
				}
				else
				{
					FadePass(1.0f, q2, q3);
					DrawGhosts(q3, q2);
					AddFlares(1.0f, q2, q1);
				}
			}
		}
		compositeMaterial.SetFloat(CompositeIntensityProperty, glowIntensity);
		compositeMaterial.SetTexture(SourceTextureProperty, source);
		Graphics.Blit(q1, destination, compositeMaterial, compositePass);
		RenderTexture.ReleaseTemporary(q1);
		RenderTexture.ReleaseTemporary(q2);
		RenderTexture.ReleaseTemporary(q3);
	}

	public virtual void PrepareMaterials()
	{
		compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
		ghostMaterial = RequireMaterial(ghostShader, ghostMaterial);
		fadeMaterial = RequireMaterial(fadeShader, fadeMaterial);
		blurMaterial = RequireMaterial(blurShader, blurMaterial);
		addMaterial = RequireMaterial(addShader, addMaterial);
		stretchMaterial = RequireMaterial(stretchShader, stretchMaterial);
		brightMaterial = RequireMaterial(brightShader, brightMaterial);
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(false);
	}

	public override void Main()
	{
	}

	// All four components scaled.
	static Color Scaled(Color c, float f)
	{
		return new Color(c.r * f, c.g * f, c.b * f, c.a * f);
	}

	public void AddFlares(float value, RenderTexture from, RenderTexture to)
	{
		addMaterial.SetFloat(AddIntensityProperty, value);
		Graphics.Blit(from, to, addMaterial);
	}

	public void DrawGhosts(RenderTexture from, RenderTexture to)
	{
		ghostMaterial.SetColor(Tint1Property, Scaled(tintA, tintGain));
		ghostMaterial.SetColor(Tint2Property, Scaled(tintB, tintGain));
		ghostMaterial.SetColor(Tint3Property, Scaled(tintC, tintGain));
		ghostMaterial.SetColor(Tint4Property, Scaled(tintD, tintGain));
		Graphics.Blit(from, to, ghostMaterial);
	}

	public void BrightPass(float threshold, float value, RenderTexture from, RenderTexture to)
	{
		brightMaterial.SetColor(ThresholdProperty, new Color(threshold, 1f / (1f - threshold), 0f, 0f));
		brightMaterial.SetFloat(BrightValueProperty, value);
		Graphics.Blit(from, to, brightMaterial);
	}

	public void FadePass(float value, RenderTexture from, RenderTexture to)
	{
		fadeMaterial.SetFloat(FadeValueProperty, value);
		Graphics.Blit(from, to, fadeMaterial);
	}
}
