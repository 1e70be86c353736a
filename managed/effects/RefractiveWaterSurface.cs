using System;
using Object = KorvoEngine.Object;
using System.Collections;
using KorvoEngine;

public enum RefractiveWaterMode
{
	Plain = 0,
	Reflective = 1,
	Refractive = 2,
}

// A flat water renderer drawn plain, with a mirror image of the scene above
// it, or with that and the scene below it seen through the surface. The mode
// is the smaller of the requested one and the one the water shader declares
// in its tag, and is published to every shader as one of three global
// keywords. Two wave layers scroll through the material every frame.
public class RefractiveWaterSurface : MonoBehaviour
{
	public const string WaveSpeedProperty = "WaveSpeed";
	public const string WaveScaleProperty = "_WaveScale";
	public const string WaveOffsetProperty = "_WaveOffset";
	public const string WaveScaleVectorProperty = "_WaveScale4";
	public const string FirstWaveMatrixProperty = "_WaveMatrix";
	public const string SecondWaveMatrixProperty = "_WaveMatrix2";
	public const string ReflectionTextureProperty = PlanarMirrorSurface.MirrorTextureProperty;
	public const string RefractionTextureProperty = "_RefractionTex";
	public const string ReflectionProjectionProperty = PlanarMirrorSurface.ProjectionProperty;
	public const string ModeTag = "WaterMode";
	public const string RefractiveTagValue = "Refractive";
	public const string ReflectiveTagValue = "Reflective";
	public const string PlainKeyword = "WATER_SIMPLE";
	public const string ReflectiveKeyword = "WATER_REFLECTIVE";
	public const string RefractiveKeyword = "WATER_REFRACTIVE";
	public const string ReflectionTexturePrefix = "__WaterReflection";
	public const string RefractionTexturePrefix = "__WaterRefraction";
	public const string ReflectionCameraPrefix = "__WaterReflectionCamera";
	public const string RefractionCameraPrefix = "__WaterRefractionCamera";

	static bool s_InsideRendering = false;

	Hashtable m_ReflectionCameras = new Hashtable();
	Hashtable m_RefractionCameras = new Hashtable();
	RenderTexture m_ReflectionTexture;
	RenderTexture m_RefractionTexture;

	public RefractiveWaterMode waterMode = RefractiveWaterMode.Refractive;
	public bool disablePixelLights = true;
	public int textureSize = 256;
	public float clipPlaneOffset = 0.07f;
	public LayerMask reflectLayers = -1;
	public LayerMask refractLayers = -1;

	RefractiveWaterMode m_HardwareWaterSupport = RefractiveWaterMode.Refractive;
	int m_BuiltReflectionSize = 0;
	int m_BuiltRefractionSize = 0;

	public void OnWillRenderObject()
	{
		Renderer surface = renderer;
		if (!enabled || !surface || !surface.sharedMaterial || !surface.enabled)
			return;
		Camera c = Camera.current;
		if (!c)
			return;
		if (s_InsideRendering)
			return;
		s_InsideRendering = true;

		m_HardwareWaterSupport = FindHardwareWaterSupport();
		RefractiveWaterMode mode = GetWaterMode();
		Camera reflectionCamera, refractionCamera;
		CreateWaterObjects(c, out reflectionCamera, out refractionCamera);

		Vector3 p = transform.position;
		Vector3 n = transform.upAxis;
		int savedPixelLights = QualitySettings.pixelLightCount;
		if (disablePixelLights)
			QualitySettings.pixelLightCount = 0;

		PlanarReflectionRig.CopySettings(c, reflectionCamera);
		PlanarReflectionRig.CopySettings(c, refractionCamera);

		Material material = surface.sharedMaterial;
		if (mode >= RefractiveWaterMode.Reflective)
		{
			PlanarReflectionRig.RenderReflected(c, reflectionCamera, p, n, clipPlaneOffset,
				reflectLayers.value & ~PlanarReflectionRig.WaterLayerBit, m_ReflectionTexture, false);
			material.SetTexture(ReflectionTextureProperty, m_ReflectionTexture);
			SetProjection(material, c, surface);
		}

		if (mode >= RefractiveWaterMode.Refractive)
		{
			refractionCamera.worldToCameraMatrix = c.worldToCameraMatrix;
			Vector4 clip = PlanarReflection.MakeClipPlaneInCameraSpace(refractionCamera, p, n, -1.0f, clipPlaneOffset);
			Matrix4x4 projection = c.projectionMatrix;
			PlanarReflection.ApplyObliqueNearPlane(ref projection, clip);
			refractionCamera.projectionMatrix = projection;
			refractionCamera.cullingMask = refractLayers.value & ~PlanarReflectionRig.WaterLayerBit;
			refractionCamera.targetTexture = m_RefractionTexture;
			refractionCamera.transform.position = c.transform.position;
			refractionCamera.transform.rotation = c.transform.rotation;
			refractionCamera.Render();
			material.SetTexture(RefractionTextureProperty, m_RefractionTexture);
		}

		if (disablePixelLights)
			QualitySettings.pixelLightCount = savedPixelLights;

		switch (mode)
		{
			case RefractiveWaterMode.Plain:
				Shader.EnableKeyword(PlainKeyword);
				Shader.DisableKeyword(ReflectiveKeyword);
				Shader.DisableKeyword(RefractiveKeyword);
				break;
			case RefractiveWaterMode.Reflective:
				Shader.DisableKeyword(PlainKeyword);
				Shader.EnableKeyword(ReflectiveKeyword);
				Shader.DisableKeyword(RefractiveKeyword);
				break;
			default:
				Shader.DisableKeyword(PlainKeyword);
				Shader.DisableKeyword(ReflectiveKeyword);
				Shader.EnableKeyword(RefractiveKeyword);
				break;
		}
		s_InsideRendering = false;
	}

	// The fixed-function water projects both textures from its vertex
	// positions: the viewing camera's projection, into 0 .. 1.
	static void SetProjection(Material material, Camera c, Renderer surface)
	{
		Matrix4x4 toTexture = Matrix4x4.TRS(new Vector3(0.5f, 0.5f, 0.5f), Quaternion.identity,
			new Vector3(0.5f, 0.5f, 0.5f));
		material.SetMatrix(ReflectionProjectionProperty,
			toTexture * c.projectionMatrix * c.worldToCameraMatrix * surface.localToWorldMatrix);
	}

	public void OnDisable()
	{
		if (m_ReflectionTexture)
		{
			Object.DestroyImmediate(m_ReflectionTexture);
			m_ReflectionTexture = null;
		}
		if (m_RefractionTexture)
		{
			Object.DestroyImmediate(m_RefractionTexture);
			m_RefractionTexture = null;
		}
		PlanarReflectionRig.DestroyCameras(m_ReflectionCameras);
		PlanarReflectionRig.DestroyCameras(m_RefractionCameras);
	}

	public void Update()
	{
		Renderer surface = renderer;
		if (!surface)
			return;
		Material material = surface.sharedMaterial;
		if (!material)
			return;
		WaveAnimation.Animate(material, surface, Time.timeSinceLevelLoad / 20.0);
	}

	public RefractiveWaterMode GetWaterMode()
	{
		return m_HardwareWaterSupport < waterMode ? m_HardwareWaterSupport : waterMode;
	}

	public RefractiveWaterMode FindHardwareWaterSupport()
	{
		if (!SystemInfo.supportsRenderTextures || !renderer)
			return RefractiveWaterMode.Plain;
		Material material = renderer.sharedMaterial;
		if (!material)
			return RefractiveWaterMode.Plain;
		string tag = material.GetTag(ModeTag, false, "");
		if (tag == RefractiveTagValue)
			return RefractiveWaterMode.Refractive;
		if (tag == ReflectiveTagValue)
			return RefractiveWaterMode.Reflective;
		return RefractiveWaterMode.Plain;
	}

	public void CreateWaterObjects(Camera source, out Camera reflectionCamera, out Camera refractionCamera)
	{
		RefractiveWaterMode mode = GetWaterMode();
		reflectionCamera = null;
		refractionCamera = null;
		if (mode >= RefractiveWaterMode.Reflective)
		{
			m_ReflectionTexture = PlanarReflectionRig.EnsureTexture(m_ReflectionTexture, ref m_BuiltReflectionSize,
				textureSize, ReflectionTexturePrefix, GetInstanceID());
			reflectionCamera = PlanarReflectionRig.Lookup(m_ReflectionCameras, source);
			if (!reflectionCamera)
			{
				reflectionCamera = PlanarReflectionRig.MakeCamera(ReflectionCameraPrefix, GetInstanceID(), source, transform);
				m_ReflectionCameras[source] = reflectionCamera;
			}
		}
		if (mode >= RefractiveWaterMode.Refractive)
		{
			m_RefractionTexture = PlanarReflectionRig.EnsureTexture(m_RefractionTexture, ref m_BuiltRefractionSize,
				textureSize, RefractionTexturePrefix, GetInstanceID());
			refractionCamera = PlanarReflectionRig.Lookup(m_RefractionCameras, source);
			if (!refractionCamera)
			{
				refractionCamera = PlanarReflectionRig.MakeCamera(RefractionCameraPrefix, GetInstanceID(), source, transform);
				m_RefractionCameras[source] = refractionCamera;
			}
		}
	}
}

// The two scrolling wave layers the water materials share: offsets in
// -0.5 .. 0.5 (the IEEE remainder by 1, halves to even) and the two texture
// matrices scaled by the renderer's world size.
public static class WaveAnimation
{
	public static double Remainder(double x)
	{
		return Math.IEEERemainder(x, 1.0);
	}

	public static Vector4 Offsets(Vector4 speed, Vector4 scale, double t)
	{
		return new Vector4((float)Remainder((double)speed.x * scale.x * t), (float)Remainder((double)speed.y * scale.y * t),
			(float)Remainder((double)speed.z * scale.z * t), (float)Remainder((double)speed.w * scale.w * t));
	}

	public static Vector4 Scales(float s)
	{
		return new Vector4(s, s, s * 0.4f, s * 0.45f);
	}

	public static void Animate(Material material, Renderer surface, double t)
	{
		Vector4 speed = material.GetVectorAsColor(RefractiveWaterSurface.WaveSpeedProperty);
		float s = material.GetFloat(RefractiveWaterSurface.WaveScaleProperty);
		Vector4 w = Scales(s);
		Vector4 o = Offsets(speed, w, t);
		material.SetVectorAsColor(RefractiveWaterSurface.WaveOffsetProperty, o);
		material.SetVectorAsColor(RefractiveWaterSurface.WaveScaleVectorProperty, w);
		Vector3 b = surface.bounds.fullSize;
		material.SetMatrix(RefractiveWaterSurface.FirstWaveMatrixProperty, Matrix4x4.TRS(new Vector3(o.x, o.y, 0.0f),
			Quaternion.identity, new Vector3(b.x * w.x, b.z * w.y, 1.0f)));
		material.SetMatrix(RefractiveWaterSurface.SecondWaveMatrixProperty, Matrix4x4.TRS(new Vector3(o.z, o.w, 0.0f),
			Quaternion.identity, new Vector3(b.x * w.z, b.z * w.w, 1.0f)));
	}
}

// The simpler wave animation for a renderer without the water surface:
// offsets in 0 .. 1 from the game time, texture matrices scaled by
// 1 / wave scale, the second layer's by 0.45 more.
public class WaveOffsetAnimator : MonoBehaviour
{
	public void Update()
	{
		Renderer surface = renderer;
		if (!surface)
			return;
		Material material = surface.sharedMaterial;
		if (!material)
			return;
		Vector4 v = material.GetVectorAsColor(RefractiveWaterSurface.WaveSpeedProperty);
		float s = material.GetFloat(RefractiveWaterSurface.WaveScaleProperty);
		float t = Time.time / 20.0f;
		Vector4 o = v * (s * t);
		o = new Vector4(Fraction(o.x), Fraction(o.y), Fraction(o.z), Fraction(o.w));
		material.SetVectorAsColor(RefractiveWaterSurface.WaveOffsetProperty, o);
		Vector3 k = new Vector3(1.0f / s, 1.0f / s, 1.0f);
		material.SetMatrix(RefractiveWaterSurface.FirstWaveMatrixProperty,
			Matrix4x4.TRS(new Vector3(o.x, o.y, 0.0f), Quaternion.identity, k));
		material.SetMatrix(RefractiveWaterSurface.SecondWaveMatrixProperty,
			Matrix4x4.TRS(new Vector3(o.z, o.w, 0.0f), Quaternion.identity, k * 0.45f));
	}

	// x - floor(x), kept below 1 where rounding would reach it.
	static float Fraction(float x)
	{
		float f = x - Mathf.Floor(x);
		return f >= 1.0f ? 0.0f : f;
	}
}
