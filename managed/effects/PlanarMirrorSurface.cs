using System.Collections;
using KorvoEngine;

// Turns the flat renderer it sits on into a mirror: just before the
// renderer is drawn for a camera, renders that camera's mirror image about
// the surface's plane into a square texture and hands the texture and its
// projection to the renderer's materials. Nothing on a first-generation
// tablet (generation 7), which cannot afford the extra render.
public class PlanarMirrorSurface : MonoBehaviour
{
	public const string MirrorTextureProperty = "_ReflectionTex";
	public const string ProjectionProperty = "_ReflectionProjection";
	public const string TexturePrefix = "__MirrorTexture";
	public const string CameraPrefix = "__MirrorCamera";

	// Keeps a mirror render from starting another one.
	static bool s_InsideRendering = false;

	Hashtable m_Cameras = new Hashtable();
	RenderTexture m_MirrorTexture;

	public bool disablePixelLights = true;
	public bool useLossyScale = false;
	public int textureSize = 512;
	public float clipPlaneOffset = 0.07f;
	public LayerMask mirrorLayers = -1;

	int m_BuiltTextureSize = 0;

	public void OnWillRenderObject()
	{
		if (iPhoneSettings.generation == iPhoneGeneration.iPad1Gen)
			return;
		Renderer surface = renderer;
		if (!enabled || !surface || !surface.sharedMaterial || !surface.enabled)
			return;
		Camera c = Camera.current;
		if (!c)
			return;
		if (s_InsideRendering)
			return;
		s_InsideRendering = true;

		Camera m = SetUpMirrorObjects(c);
		Vector3 p = transform.position;
		Vector3 n = transform.upAxis;

		int savedPixelLights = QualitySettings.pixelLightCount;
		if (disablePixelLights)
			QualitySettings.pixelLightCount = 0;

		CopyCameraSettings(c, m);

		PlanarReflectionRig.RenderReflected(c, m, p, n, clipPlaneOffset,
			mirrorLayers.value & ~PlanarReflectionRig.WaterLayerBit, m_MirrorTexture, true);

		Material[] materials = surface.sharedMaterials;
		foreach (Material material in materials)
		{
			if (material && material.HasProperty(MirrorTextureProperty))
				material.SetTexture(MirrorTextureProperty, m_MirrorTexture);
		}

		Matrix4x4 toTexture = Matrix4x4.TRS(new Vector3(0.5f, 0.5f, 0.5f), Quaternion.identity,
			new Vector3(0.5f, 0.5f, 0.5f));
		Vector3 s = useLossyScale ? transform.lossyScale : transform.localScale;
		Matrix4x4 t = surface.localToWorldMatrix * Matrix4x4.ScaleMatrix(new Vector3(1.0f / s.x, 1.0f / s.y, 1.0f / s.z));
		t = toTexture * c.projectionMatrix * c.worldToCameraMatrix * t;
		foreach (Material material in materials)
		{
			if (material)
				material.SetMatrix(ProjectionProperty, t);
		}

		if (disablePixelLights)
			QualitySettings.pixelLightCount = savedPixelLights;
		s_InsideRendering = false;
	}

	public void OnDisable()
	{
		if (m_MirrorTexture)
		{
			Object.DestroyImmediate(m_MirrorTexture);
			m_MirrorTexture = null;
		}
		PlanarReflectionRig.DestroyCameras(m_Cameras);
	}

	public void CopyCameraSettings(Camera source, Camera mirror)
	{
		PlanarReflectionRig.CopySettings(source, mirror);
	}

	public Camera SetUpMirrorObjects(Camera source)
	{
		m_MirrorTexture = PlanarReflectionRig.EnsureTexture(m_MirrorTexture, ref m_BuiltTextureSize, textureSize,
			TexturePrefix, GetInstanceID());
		Camera m = PlanarReflectionRig.Lookup(m_Cameras, source);
		if (!m)
		{
			m = PlanarReflectionRig.MakeCamera(CameraPrefix, GetInstanceID(), source, transform);
			m_Cameras[source] = m;
		}
		return m;
	}
}
