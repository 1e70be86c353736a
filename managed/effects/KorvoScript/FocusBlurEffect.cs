using System;
using KorvoEngine;

// Depth of field by distance from a focal plane, from the camera's depth
// texture: a first pass writes each pixel's blur into the image, reduced
// copies are blurred separably or hexagonally, bright spots may be
// scattered as sprites from the shared quad meshes, the foreground may be
// blurred in a second composite, and the quality picks the working sizes.
[Serializable]
public class FocusBlurEffect : FilterEffectBase
{
	// sidesMode: above BackgroundOnly the foreground is blurred too.
	public const int BackgroundOnly = 1;
	public const int BothSides = 2;
	// spriteTargets bits.
	public const int SpritesBehind = 1;
	public const int SpritesInFront = 2;

	public const string ForegroundExtrudeProperty = "_ForegroundExtrude";
	public const string CurveProperty = "_CurveParams";
	public const string TexelSizeProperty = "_TexelSize";
	public const string OffsetsProperty = GlowFlareEffect.OffsetsProperty;
	public const string BokehThresholdProperty = GlowFlareEffect.FlareThresholdProperty;
	public const string LowTextureProperty = "_LowTex";
	public const string MediumTextureProperty = "_MediumTex";
	public const string DefocusTextureProperty = "_DefocusTex";
	public const string ForegroundTextureProperty = "_ForegroundTex";
	public const string ForegroundSourceProperty = "_ForegroundSource";
	public const string BokehSourceProperty = "_BokehSource";
	public const string BokehTextureProperty = EffectDrawUtility.SourceTextureProperty;
	public const string BokehScaleProperty = "_BokehScale";
	public const string BokehIntensityProperty = GlowFlareEffect.CompositeIntensityProperty;

	public static int reducePass = 6;
	public static float spriteBlurBoost = 2.0f;

	public Transform focusAnchor;
	public Shader blurShader;
	public Material blurMaterial;
	public Shader mainShader;
	public Material mainMaterial;
	public Shader spriteShader;
	public Texture spriteShape;
	public Material spriteMaterial;
	public RenderTexture nearLayer;
	public RenderTexture midBuffer;
	public RenderTexture defocusBuffer;
	public RenderTexture lowBuffer;
	public RenderTexture spriteBufferA;
	public RenderTexture spriteBufferB;
	public int sidesMode;
	public int qualityLevel;
	public bool distanceMode;
	public float focusDistance;
	public float falloff;
	public float focusDistanceExplicit;
	public float nearEdge;
	public float farEdge;
	public float nearSlope;
	public float farSlope;
	public float focusDepthFraction;
	public float sharpZone;
	public int blurPasses;
	public float spreadLimit;
	public float nearExtrude;
	public bool debugView;
	public int spriteTargets;
	public float aspectNow;
	public float texelStep;
	public bool spritesOn;
	public bool spritesSupported;
	public float spriteScale;
	public float spriteIntensity;
	public float spriteContrastCut;
	public float spriteLumaCut;
	public int spriteReduce;

	public FocusBlurEffect()
	{
		sidesMode = BackgroundOnly;
		qualityLevel = 4;
		distanceMode = true;
		focusDistance = 1.0f;
		falloff = 0.5f;
		focusDistanceExplicit = 0.0f;
		nearEdge = 1.0f;
		farEdge = 1.0f;
		nearSlope = 2.0f;
		farSlope = 2.0f;
		focusDepthFraction = 0.1f;
		sharpZone = 0.0f;
		blurPasses = 2;
		spreadLimit = 1.75f;
		nearExtrude = 1.15f;
		debugView = false;
		spriteTargets = SpritesBehind;
		aspectNow = 1.25f;
		texelStep = 1.0f / 512.0f;
		spritesOn = false;
		spritesSupported = true;
		spriteScale = 2.4f;
		spriteIntensity = 0.15f;
		spriteContrastCut = 0.1f;
		spriteLumaCut = 0.55f;
		spriteReduce = 1;
	}

	public virtual void TakeTargets(bool blurForeground, RenderTexture source, int divider, int lowDivider)
	{
		int w = source.width;
		int h = source.height;
		nearLayer = blurForeground ? RenderTexture.GetTemporary(w, h, 0, RenderTextureFormat.Default) : null;
		midBuffer = RenderTexture.GetTemporary(w / divider, h / divider, 0, RenderTextureFormat.Default);
		defocusBuffer = RenderTexture.GetTemporary(w / divider, h / divider, 0, RenderTextureFormat.Default);
		lowBuffer = RenderTexture.GetTemporary(w / lowDivider, h / lowDivider, 0, RenderTextureFormat.Default);
		spriteBufferA = null;
		spriteBufferB = null;
		if (spritesOn)
		{
			// A reduction below 1 would enlarge the buffers past the image.
			int spriteDivider = checked(lowDivider * Mathf.Max(spriteReduce, 1));
			spriteBufferA = RenderTexture.GetTemporary(w / spriteDivider, h / spriteDivider, 0, RenderTextureFormat.Default);
			spriteBufferB = RenderTexture.GetTemporary(w / spriteDivider, h / spriteDivider, 0, RenderTextureFormat.Default);
			spriteBufferA.filterMode = FilterMode.Bilinear;
			spriteBufferB.filterMode = FilterMode.Bilinear;
			RenderTexture.active = spriteBufferB;
			GL.Clear(false, true, new Color(0f, 0f, 0f, 0f));
		}
		source.filterMode = FilterMode.Bilinear;
		defocusBuffer.filterMode = FilterMode.Bilinear;
		midBuffer.filterMode = FilterMode.Bilinear;
		lowBuffer.filterMode = FilterMode.Bilinear;
		if (nearLayer)
			nearLayer.filterMode = FilterMode.Bilinear;
	}

	public virtual void ReturnTargets()
	{
		if (nearLayer)
			RenderTexture.ReleaseTemporary(nearLayer);
		if (midBuffer)
			RenderTexture.ReleaseTemporary(midBuffer);
		if (defocusBuffer)
			RenderTexture.ReleaseTemporary(defocusBuffer);
		if (lowBuffer)
			RenderTexture.ReleaseTemporary(lowBuffer);
		if (spriteBufferA)
			RenderTexture.ReleaseTemporary(spriteBufferA);
		if (spriteBufferB)
			RenderTexture.ReleaseTemporary(spriteBufferB);
		nearLayer = null;
		midBuffer = null;
		defocusBuffer = null;
		lowBuffer = null;
		spriteBufferA = null;
		spriteBufferB = null;
	}

	public virtual void DrawSprites(RenderTexture spriteSource, RenderTexture scratch, RenderTexture target)
	{
		if (!spriteMaterial)
			return;
		Mesh[] meshes = QuadMeshCache.MeshesForGrid(scratch.width, scratch.height);
		RenderTexture.active = scratch;
		GL.Clear(false, true, new Color(0f, 0f, 0f, 0f));
		GL.PushMatrix();
		GL.LoadIdentity();
		spriteSource.filterMode = FilterMode.Point;
		float aspect = (spriteSource.width * 1.0f) / (spriteSource.height * 1.0f);
		float size = 2.0f / (1.0f * spriteSource.width) + spriteScale * spreadLimit * spriteBlurBoost * texelStep;
		spriteMaterial.SetTexture(BokehSourceProperty, spriteSource);
		spriteMaterial.SetTexture(BokehTextureProperty, spriteShape);
		spriteMaterial.SetColor(BokehScaleProperty, new Color(size, size * aspect, 0.5f, 0.5f * aspect));
		spriteMaterial.SetFloat(BokehIntensityProperty, spriteIntensity);
		spriteMaterial.SetPass(0);
		for (int i = 0; i < meshes.Length; i++)
		{
			if (meshes[i])
				Graphics.DrawMeshImmediate(meshes[i], Matrix4x4.identity);
		}
		GL.PopMatrix();
		Graphics.Blit(scratch, target, mainMaterial, 8);
		spriteSource.filterMode = FilterMode.Bilinear;
	}

	public virtual void ReduceInto(RenderTexture from, RenderTexture to)
	{
		mainMaterial.SetColor(TexelSizeProperty, new Color(1.0f / (1.0f * to.width), 1.0f / (1.0f * to.height), 0f, 0f));
		Graphics.Blit(from, to, mainMaterial, reducePass);
	}

	public virtual void BlurFourWay(RenderTexture from, RenderTexture to, int pass, float spread, RenderTexture scratch)
	{
		float b = texelStep;
		float a = aspectNow;
		blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * b, 0f, 0f));
		Graphics.Blit(from, scratch, blurMaterial, pass);
		blurMaterial.SetColor(OffsetsProperty, new Color(spread / a * b, 0f, 0f, 0f));
		Graphics.Blit(scratch, to, blurMaterial, pass);
		blurMaterial.SetColor(OffsetsProperty, new Color(spread / a * b, spread * b, 0f, 0f));
		Graphics.Blit(to, scratch, blurMaterial, pass);
		blurMaterial.SetColor(OffsetsProperty, new Color(spread / a * b, -spread * b, 0f, 0f));
		Graphics.Blit(scratch, to, blurMaterial, pass);
	}

	public virtual void BlurTwoWayNear(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
	{
		blurMaterial.SetTexture(ForegroundSourceProperty, from);
		BlurTwoWay(from, to, iterations, pass, spread);
	}

	public virtual void BlurTwoWay(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
	{
		float b = texelStep;
		float a = aspectNow;
		RenderTexture t = RenderTexture.GetTemporary(to.width, to.height, 0, RenderTextureFormat.Default);
		if (iterations < 2)
		{
			blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * b, 0f, 0f));
			Graphics.Blit(from, t, blurMaterial, pass);
			blurMaterial.SetColor(OffsetsProperty, new Color(spread / a * b, 0f, 0f, 0f));
			Graphics.Blit(t, to, blurMaterial, pass);
		}
		else
		{
			BlurFourWay(from, to, pass, spread, t);
			if (iterations > 2)
			{
				blurMaterial.SetColor(OffsetsProperty, new Color(0f, spread * b, 0f, 0f));
				Graphics.Blit(to, t, blurMaterial, pass);
				blurMaterial.SetColor(OffsetsProperty, new Color(spread / a * b, 0f, 0f, 0f));
				Graphics.Blit(t, to, blurMaterial, pass);
			}
		}
		RenderTexture.ReleaseTemporary(t);
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		if (falloff < 0.0f)
			falloff = 0.0f;
		spritesOn = spritesOn && spritesSupported;
		float extraBlur = spritesOn ? spriteBlurBoost : 1.0f;
		bool blurForeground = sidesMode > BackgroundOnly;
		Camera cam = camera;
		float near = cam.nearClipPlane;
		float far = cam.farClipPlane;
		float sizeTerm = sharpZone / (far - near);
		if (distanceMode)
		{
			focusDepthFraction = focusAnchor ? cam.WorldToViewportPoint(focusAnchor.position).z / far : DepthFractionAt(focusDistance);
			nearSlope = focusDepthFraction * falloff;
			farSlope = nearSlope;
		}
		else
		{
			focusDepthFraction = focusAnchor ? cam.WorldToViewportPoint(focusAnchor.position).z / far : DepthFractionAt(focusDistanceExplicit);
			nearSlope = nearEdge;
			farSlope = farEdge;
		}
		if (blurForeground)
			blurForeground = focusDistance > near + float.Epsilon;
		int w = source.width;
		int h = source.height;
		aspectNow = (w * 1.0f) / (h * 1.0f);
		texelStep = 1.0f / 512.0f;
		mainMaterial.SetFloat(ForegroundExtrudeProperty, nearExtrude);
		float x = distanceMode ? 1.0f / nearSlope : nearSlope;
		float y = distanceMode ? 1.0f / farSlope : farSlope;
		mainMaterial.SetColor(CurveProperty, new Color(x, y, 0.5f * sizeTerm, focusDepthFraction));
		mainMaterial.SetColor(TexelSizeProperty, new Color(1.0f / (1.0f * w), 1.0f / (1.0f * h), 0f, 0f));
		int divider = MidDivider();
		int lowDivider = LowDivider(divider);
		TakeTargets(blurForeground, source, divider, lowDivider);

		// The blur information goes into the source. Pass 3 samples the
		// image it writes, which GL leaves undefined when drawn in place:
		// it draws into a copy of the source's size, copied back.
		RenderTexture blurInfo = RenderTexture.GetTemporary(w, h, 0, RenderTextureFormat.Default);
		Graphics.Blit(source, blurInfo, mainMaterial, 3);
		Graphics.Blit(blurInfo, source);
		RenderTexture.ReleaseTemporary(blurInfo);

		ReduceInto(source, midBuffer);
		BlurTwoWay(midBuffer, midBuffer, 1, 4, spreadLimit);
		bool spritesBehind = spritesOn && (spriteTargets & SpritesBehind) != 0;
		if (spritesBehind)
		{
			mainMaterial.SetColor(BokehThresholdProperty, new Color(spriteContrastCut, spriteLumaCut, 0.95f, 0f));
			Graphics.Blit(midBuffer, spriteBufferB, mainMaterial, 11);
			Graphics.Blit(midBuffer, lowBuffer, mainMaterial, 10);
			BlurTwoWay(lowBuffer, lowBuffer, blurPasses, 0, spreadLimit * extraBlur);
		}
		else
		{
			ReduceInto(midBuffer, lowBuffer);
			BlurTwoWay(lowBuffer, lowBuffer, blurPasses, 0, spreadLimit);
		}
		blurMaterial.SetTexture(LowTextureProperty, lowBuffer);
		blurMaterial.SetTexture(MediumTextureProperty, midBuffer);
		Graphics.Blit(null, defocusBuffer, blurMaterial, 3);
		if (spritesBehind)
			DrawSprites(spriteBufferB, spriteBufferA, defocusBuffer);
		mainMaterial.SetTexture(DefocusTextureProperty, defocusBuffer);
		mainMaterial.SetTexture(MediumTextureProperty, midBuffer);
		Graphics.Blit(source, blurForeground ? nearLayer : destination, mainMaterial, debugView ? 2 : 0);
		if (blurForeground)
		{
			Graphics.Blit(nearLayer, source, mainMaterial, 5);
			ReduceInto(source, midBuffer);
			BlurTwoWayNear(midBuffer, midBuffer, 1, 2, spreadLimit);
			bool spritesInFront = spritesOn && (spriteTargets & SpritesInFront) != 0;
			if (spritesInFront)
			{
				mainMaterial.SetColor(BokehThresholdProperty, new Color(spriteContrastCut * 0.5f, spriteLumaCut, 0f, 0f));
				Graphics.Blit(midBuffer, spriteBufferB, mainMaterial, 11);
				Graphics.Blit(midBuffer, lowBuffer, mainMaterial, 10);
				BlurTwoWayNear(lowBuffer, lowBuffer, blurPasses, 1, spreadLimit * extraBlur);
			}
			else
			{
				BlurTwoWayNear(midBuffer, lowBuffer, blurPasses, 1, spreadLimit);
			}
			Graphics.Blit(lowBuffer, defocusBuffer);
			mainMaterial.SetTexture(ForegroundTextureProperty, defocusBuffer);
			Graphics.Blit(source, destination, mainMaterial, debugView ? 1 : 4);
			if (spritesInFront)
				DrawSprites(spriteBufferB, spriteBufferA, destination);
		}
		ReturnTargets();
	}

	public virtual int LowDivider(int divider)
	{
		if (qualityLevel == 2 || qualityLevel == 4)
			return divider * 2;
		return divider;
	}

	public virtual int MidDivider()
	{
		if (qualityLevel == 3 || qualityLevel == 4)
			return 2;
		return 1;
	}

	public virtual float DepthFractionAt(float distance)
	{
		Camera cam = camera;
		Transform view = cam.transform;
		Vector3 point = view.position + view.forwardAxis * (distance - cam.nearClipPlane);
		return cam.WorldToViewportPoint(point).z / (cam.farClipPlane - cam.nearClipPlane);
	}

	public virtual void OnEnable()
	{
		camera.depthTextureMode = camera.depthTextureMode | 1;
	}

	public virtual void OnDisable()
	{
		QuadMeshCache.DestroyCache();
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(true);
	}

	public virtual void PrepareMaterials()
	{
		blurMaterial = RequireMaterial(blurShader, blurMaterial);
		mainMaterial = RequireMaterial(mainShader, mainMaterial);
		spritesSupported = spriteShader && spriteShader.isSupported;
		if (spritesOn && spritesSupported && spriteShader)
			spriteMaterial = RequireMaterial(spriteShader, spriteMaterial);
	}

	public override void Main()
	{
	}
}
