using System;
using KorvoEngine;

// Depth of field about a focal plane at a fixed distance along the view
// axis: an optional blurred foreground layer, a background blurred at a
// reduced size, both composited with the sharp image by one shader.
[Serializable]
public class SimpleFocusEffect : FilterEffectBase
{
	public const string FocusCurveProperty = "_FocusCurve";
	public const string ForegroundProperty = "_ForegroundTex";
	public const string BackgroundProperty = "_BackgroundTex";
	public const string OffsetsProperty = GlowFlareEffect.OffsetsProperty;

	public Shader shader;
	public Material material;
	public int reduceBy;
	public int blurPasses;
	public bool nearLayerOn;
	public int nearPasses;
	public float spread;
	public float focusAhead;
	public float sharpZone;
	public bool debugView;
	public float nearEdge;
	public float focusDepthFraction;
	public float farEdge;
	public float sharpZoneScaled;

	public SimpleFocusEffect()
	{
		reduceBy = 2;
		blurPasses = 2;
		nearLayerOn = true;
		nearPasses = 2;
		spread = 1.5f;
		focusAhead = 30.0f;
		sharpZone = 1.65f;
		debugView = false;
		nearEdge = 0.0f;
		focusDepthFraction = 0.2f;
		farEdge = 1.0f;
		sharpZoneScaled = 1.0f;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		float aspect = (source.width * 1.0f) / (source.height * 1.0f);
		float basis = 1.0f / 512.0f;
		if (reduceBy <= 0)
			reduceBy = 1;
		if (reduceBy > 4)
			reduceBy = 4;
		if (blurPasses < 0)
			blurPasses = 0;
		if (blurPasses > 4)
			blurPasses = 4;
		Camera cam = camera;
		Transform view = cam.transform;
		focusDepthFraction = cam.WorldToViewportPoint(view.position + view.forwardAxis * focusAhead).z / cam.farClipPlane;
		nearEdge = Mathf.Min(focusDepthFraction - float.Epsilon, 0.0f);
		farEdge = Mathf.Max(focusDepthFraction + float.Epsilon, 1.0f);
		sharpZoneScaled = sharpZone * focusDepthFraction;
		RenderTexture full1 = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
		RenderTexture full2 = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
		RenderTexture low1 = RenderTexture.GetTemporary(source.width / reduceBy, source.height / reduceBy, 0, RenderTextureFormat.Default);
		RenderTexture low2 = RenderTexture.GetTemporary(source.width / reduceBy, source.height / reduceBy, 0, RenderTextureFormat.Default);
		material.SetColor(FocusCurveProperty, new Color(nearEdge, focusDepthFraction, farEdge, sharpZoneScaled));
		material.SetTexture(ForegroundProperty, full1);
		if (nearLayerOn)
		{
			Graphics.Blit(source, full1, material, 0);
			Graphics.Blit(full1, low1);
			for (int i = 0; i < nearPasses; i++)
			{
				material.SetColor(OffsetsProperty, new Color(0f, spread * 0.75f * basis, 0f, 0f));
				Graphics.Blit(low1, low2, material, 3);
				material.SetColor(OffsetsProperty, new Color(spread * 0.75f / aspect * basis, 0f, 0f, 0f));
				Graphics.Blit(low2, low1, material, 3);
			}
			Graphics.Blit(low1, full2, material, 7);
			material.SetTexture(ForegroundProperty, full2);
		}
		else
		{
			// Pass 5 reads the foreground layer while it writes full1: the
			// black layer is full2, never the pass's own target.
			RenderTexture.active = full2;
			GL.Clear(false, true, new Color(0f, 0f, 0f, 0f));
			material.SetTexture(ForegroundProperty, full2);
		}
		Graphics.Blit(source, full1, material, 5);
		material.SetTexture(ForegroundProperty, full1);
		Graphics.Blit(source, low2);
		for (int i = 0; i < blurPasses; i++)
		{
			material.SetColor(OffsetsProperty, new Color(0f, spread * 1.0f * basis, 0f, 0f));
			Graphics.Blit(low2, low1, material, 6);
			material.SetColor(OffsetsProperty, new Color(spread * 1.0f / aspect * basis, 0f, 0f, 0f));
			Graphics.Blit(low1, low2, material, 6);
		}
		material.SetTexture(BackgroundProperty, low2);
		Graphics.Blit(source, destination, material, debugView ? 4 : 1);
		RenderTexture.ReleaseTemporary(full1);
		RenderTexture.ReleaseTemporary(full2);
		RenderTexture.ReleaseTemporary(low1);
		RenderTexture.ReleaseTemporary(low2);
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
		material = RequireMaterial(shader, material);
	}

	public override void Main()
	{
	}
}
