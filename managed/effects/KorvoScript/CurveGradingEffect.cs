using System;
using KorvoEngine;

// Remaps the colour channels of the camera image through curves baked into
// lookup textures: rows 0, 1 and 2 of a 256 x 4 texture hold the red,
// green and blue curves; the depth mode adds three more channel curves and
// one over depth. The curves are baked on the first render and again only
// when a script calls RebakeCurves. Selective colour then replaces a key
// colour by a target colour in a second pass. The depth render-texture
// format is required at start, with or without the depth mode.
[Serializable]
public class CurveGradingEffect : FilterEffectBase
{
	public const string CurveTextureProperty = "_CurveTex";
	public const string DepthCurveTextureProperty = "_DepthCurveTex";
	public const string DepthChannelTextureProperty = "_DepthChannelTex";
	public const string KeyColorProperty = "_KeyColor";
	public const string TargetColorProperty = "_TargetColor";
	public const int CurveTextureWidth = 256;
	public const int TextureHideFlags = 4;

	public AnimationCurve redCurve;
	public AnimationCurve greenCurve;
	public AnimationCurve blueCurve;
	public AnimationCurve depthCurve;
	public AnimationCurve depthRedCurve;
	public AnimationCurve depthGreenCurve;
	public AnimationCurve depthBlueCurve;
	public Material simpleMaterial;
	public Material depthMaterial;
	public Material selectiveMaterial;
	public Texture2D rgbTexture;
	public Texture2D depthRgbTexture;
	public Texture2D depthCurveTexture;
	public Shader depthShader;
	public Shader simpleShader;
	public Shader selectiveShader;
	public bool depthMode;
	public bool selectiveColor;
	public Color keyColor;
	public Color targetColor;
	// Kept for scenes that store them; nothing reads them.
	public int spareValue;
	public bool spareFlag;
	public bool texturesDirty;

	public CurveGradingEffect()
	{
		depthMode = false;
		selectiveColor = false;
		keyColor = new Color(1f, 1f, 1f, 1f);
		targetColor = new Color(1f, 1f, 1f, 1f);
		spareValue = 0;
		spareFlag = true;
		texturesDirty = true;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		if (texturesDirty)
		{
			BakeCurves();
			texturesDirty = false;
		}
		if (depthMode)
			camera.depthTextureMode = camera.depthTextureMode | 1;
		RenderTexture target = destination;
		if (selectiveColor)
			target = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
		if (depthMode)
		{
			depthMaterial.SetTexture(CurveTextureProperty, rgbTexture);
			depthMaterial.SetTexture(DepthCurveTextureProperty, depthCurveTexture);
			depthMaterial.SetTexture(DepthChannelTextureProperty, depthRgbTexture);
			Graphics.Blit(source, target, depthMaterial);
		}
		else
		{
			simpleMaterial.SetTexture(CurveTextureProperty, rgbTexture);
			Graphics.Blit(source, target, simpleMaterial);
		}
		if (selectiveColor)
		{
			selectiveMaterial.SetColor(KeyColorProperty, keyColor);
			selectiveMaterial.SetColor(TargetColorProperty, targetColor);
			Graphics.Blit(target, destination, selectiveMaterial);
			RenderTexture.ReleaseTemporary(target);
		}
	}

	public virtual void RebakeCurves()
	{
		BakeCurves();
	}

	// 256 columns, one per step of 1/255 in single precision. A missing
	// channel curve leaves all three textures as they are; a missing
	// depth-mode curve leaves its own row.
	public virtual void BakeCurves()
	{
		if (redCurve == null || greenCurve == null || blueCurve == null)
			return;
		float t = 0f;
		while (t <= 1.0f)
		{
			int x = checked((int)Mathf.Floor(t * 255f));
			float r = Mathf.Clamp(redCurve.Evaluate(t), 0f, 1f);
			float g = Mathf.Clamp(greenCurve.Evaluate(t), 0f, 1f);
			float b = Mathf.Clamp(blueCurve.Evaluate(t), 0f, 1f);
			rgbTexture.SetPixel(x, 0, new Color(r, r, r, 1f));
			rgbTexture.SetPixel(x, 1, new Color(g, g, g, 1f));
			rgbTexture.SetPixel(x, 2, new Color(b, b, b, 1f));
			if (depthCurve != null)
			{
				float z = Mathf.Clamp(depthCurve.Evaluate(t), 0f, 1f);
				depthCurveTexture.SetPixel(x, 0, new Color(z, z, z, 1f));
			}
			if (depthRedCurve != null)
			{
				r = Mathf.Clamp(depthRedCurve.Evaluate(t), 0f, 1f);
				depthRgbTexture.SetPixel(x, 0, new Color(r, r, r, 1f));
			}
			if (depthGreenCurve != null)
			{
				g = Mathf.Clamp(depthGreenCurve.Evaluate(t), 0f, 1f);
				depthRgbTexture.SetPixel(x, 1, new Color(g, g, g, 1f));
			}
			if (depthBlueCurve != null)
			{
				b = Mathf.Clamp(depthBlueCurve.Evaluate(t), 0f, 1f);
				depthRgbTexture.SetPixel(x, 2, new Color(b, b, b, 1f));
			}
			t += 0.003921568859368563f;
		}
		rgbTexture.Apply();
		depthRgbTexture.Apply();
		depthCurveTexture.Apply();
	}

	public virtual void OnEnable()
	{
		if (depthMode)
			camera.depthTextureMode = camera.depthTextureMode | 1;
	}

	public virtual void PrepareMaterials()
	{
		simpleMaterial = RequireMaterial(simpleShader, simpleMaterial);
		depthMaterial = RequireMaterial(depthShader, depthMaterial);
		selectiveMaterial = RequireMaterial(selectiveShader, selectiveMaterial);
		if (!rgbTexture)
			rgbTexture = new Texture2D(CurveTextureWidth, 4, TextureFormat.ARGB32, false);
		if (!depthRgbTexture)
			depthRgbTexture = new Texture2D(CurveTextureWidth, 4, TextureFormat.ARGB32, false);
		if (!depthCurveTexture)
			depthCurveTexture = new Texture2D(CurveTextureWidth, 1, TextureFormat.ARGB32, false);
		rgbTexture.hideFlags = TextureHideFlags;
		depthRgbTexture.hideFlags = TextureHideFlags;
		depthCurveTexture.hideFlags = TextureHideFlags;
		rgbTexture.wrapMode = TextureWrapMode.Clamp;
		depthRgbTexture.wrapMode = TextureWrapMode.Clamp;
		depthCurveTexture.wrapMode = TextureWrapMode.Clamp;
	}

	// Has no effect; kept in its place among the effect's methods.
	public virtual void Unused()
	{
	}

	public virtual void Start()
	{
		VerifySupport(true);
		texturesDirty = true;
	}

	public override void Main()
	{
	}
}
