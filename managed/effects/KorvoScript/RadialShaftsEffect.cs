using System;
using KorvoEngine;

// Shafts of light streaming from a screen point (a light's transform, else
// the centre): a reduced mask from depth or from a skybox render, its
// one-pixel frame cleared, smeared radially in widening passes and blended
// over the image, tinted and scaled.
[Serializable]
public class RadialShaftsEffect : FilterEffectBase
{
	public const string BlurRadiusProperty = "_BlurRadius";
	public const string LightPositionProperty = "_LightPosition";
	public const string ThresholdProperty = "_MaskThreshold";
	public const string SkyboxProperty = "_SkyTex";
	public const string ShaftsColorProperty = "_ShaftsColor";
	public const string ShaftsTextureProperty = GlowFlareEffect.SourceTextureProperty;

	public Transform lightTransform;
	public Shader shaftsShader;
	public Material shaftsMaterial;
	public Shader clearShader;
	public Material clearMaterial;
	public int workSize;
	public int compositeMode;
	public int smearIterations;
	public Color shaftsColor;
	public float smearRadius;
	public float shaftsGain;
	public float maskThreshold;
	public float reachRadius;
	public bool maskFromDepth;

	public RadialShaftsEffect()
	{
		workSize = 1;
		compositeMode = 0;
		smearIterations = 2;
		shaftsColor = new Color(1f, 1f, 1f, 1f);
		smearRadius = 2.5f;
		shaftsGain = 1.15f;
		maskThreshold = 0.75f;
		reachRadius = 0.75f;
		maskFromDepth = true;
	}

	public static int ClampIterations(int value)
	{
		return Mathf.Clamp(value, 1, 4);
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		if (maskFromDepth)
			camera.depthTextureMode = camera.depthTextureMode | 1;
		float divider = 4.0f;
		if (workSize == 1)
			divider = 2.0f;
		else if (workSize == 2)
			divider = 1.0f;
		Vector3 p = new Vector3(0.5f, 0.5f, 0.0f);
		if (lightTransform)
			p = camera.WorldToViewportPoint(lightTransform.position);
		int rw = checked((int)(source.width / divider));
		int rh = checked((int)(source.height / divider));
		RenderTexture bufferA = RenderTexture.GetTemporary(rw, rh, 0, RenderTextureFormat.Default);
		RenderTexture bufferB = RenderTexture.GetTemporary(rw, rh, 0, RenderTextureFormat.Default);
		shaftsMaterial.SetColor(BlurRadiusProperty, new Color(smearRadius, smearRadius, 0f, 0f));
		shaftsMaterial.SetColor(LightPositionProperty, new Color(p.x, p.y, p.z, reachRadius));
		shaftsMaterial.SetFloat(ThresholdProperty, 1.0f - maskThreshold);
		if (maskFromDepth)
		{
			Graphics.Blit(source, bufferB, shaftsMaterial, 2);
		}
		else
		{
			RenderTexture sky = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
			RenderTexture.active = sky;
			GL.ClearWithSkybox(false, camera);
			shaftsMaterial.SetTexture(SkyboxProperty, sky);
			Graphics.Blit(source, bufferB, shaftsMaterial, 3);
			RenderTexture.ReleaseTemporary(sky);
		}
		FrameEdgeQuads(bufferB, clearMaterial);
		smearIterations = ClampIterations(smearIterations);
		float o = smearRadius * (1.0f / 768.0f);
		shaftsMaterial.SetColor(BlurRadiusProperty, new Color(o, o, 0f, 0f));
		shaftsMaterial.SetColor(LightPositionProperty, new Color(p.x, p.y, p.z, reachRadius));
		for (int k = 0; k < smearIterations; k++)
		{
			Graphics.Blit(bufferB, bufferA, shaftsMaterial, 1);
			o = smearRadius * ((k * 2.0f + 1.0f) * 6.0f) / 768.0f;
			shaftsMaterial.SetColor(BlurRadiusProperty, new Color(o, o, 0f, 0f));
			Graphics.Blit(bufferA, bufferB, shaftsMaterial, 1);
			o = smearRadius * ((k * 2.0f + 2.0f) * 6.0f) / 768.0f;
			shaftsMaterial.SetColor(BlurRadiusProperty, new Color(o, o, 0f, 0f));
		}
		if (p.z >= 0.0f)
			shaftsMaterial.SetColor(ShaftsColorProperty, new Color(shaftsColor.r * shaftsGain, shaftsColor.g * shaftsGain, shaftsColor.b * shaftsGain, shaftsColor.a * shaftsGain));
		else
			shaftsMaterial.SetColor(ShaftsColorProperty, new Color(0f, 0f, 0f, 0f));
		shaftsMaterial.SetTexture(ShaftsTextureProperty, bufferB);
		Graphics.Blit(source, destination, shaftsMaterial, compositeMode != 0 ? 4 : 0);
		RenderTexture.ReleaseTemporary(bufferB);
		RenderTexture.ReleaseTemporary(bufferA);
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(maskFromDepth);
		if (maskFromDepth)
			camera.depthTextureMode = camera.depthTextureMode | 1;
	}

	public virtual void PrepareMaterials()
	{
		shaftsMaterial = RequireMaterial(shaftsShader, shaftsMaterial);
		clearMaterial = RequireMaterial(clearShader, clearMaterial);
	}

	public override void Main()
	{
	}
}
