using System.Collections.Generic;
using KorvoEngine;

// The tiled water's planar reflection: rendered at most once per frame for
// each camera that draws a tile, by one reflection camera into a texture of
// half the first camera's size, and bound to the shared water material.
public class TileReflectionRenderer : MonoBehaviour
{
	public const string WaterLayerName = "Water";
	public const string NameSeparator = " reflection for ";
	public const string ReflectionKeyword = "WATER_REFLECTION_ON";
	public const string NoReflectionKeyword = "WATER_REFLECTION_OFF";
	// Eye space to the reflection texture's 0 .. 1, for the fixed-function
	// tiles (one material for every tile, so no tile's own transform).
	public const string ProjectionProperty = "_TileReflectionProjection";

	public string textureProperty = ReflectiveWaterSurface.ReflectionTextureProperty;
	public Camera reflectionCamera;
	public Material sharedMaterial;
	Dictionary<Camera, bool> m_RenderedThisFrame;
	public LayerMask reflectionMask = 0;
	public bool reflectSkybox = false;
	public Color clearColor = new Color(0.5f, 0.5f, 0.5f, 1.0f);
	public float clipPlaneOffset = 0.07f;
	Vector3 m_LastCameraPosition = new Vector3(0.0f, 0.0f, 0.0f);

	public void Start()
	{
		AcquireSharedMaterial();
	}

	public void AcquireSharedMaterial()
	{
		TiledWaterMaterialHost host = GetComponent(typeof(TiledWaterMaterialHost)) as TiledWaterMaterialHost;
		sharedMaterial = host.sharedMaterial;
	}

	public void OnEnable()
	{
		Shader.EnableKeyword(ReflectionKeyword);
		Shader.DisableKeyword(NoReflectionKeyword);
	}

	public void OnDisable()
	{
		Shader.EnableKeyword(NoReflectionKeyword);
		Shader.DisableKeyword(ReflectionKeyword);
	}

	public void Update()
	{
		ResetFrameFlags();
	}

	public void ResetFrameFlags()
	{
		if (m_RenderedThisFrame != null)
			m_RenderedThisFrame.Clear();
	}

	public void TileBeingRendered(Transform tile, Camera current)
	{
		RenderReflectionOnce(current);
		if (reflectionCamera && sharedMaterial)
		{
			sharedMaterial.SetTexture(textureProperty, reflectionCamera.targetTexture);
			if (!current)
				return;
			Matrix4x4 toTexture = Matrix4x4.TRS(new Vector3(0.5f, 0.5f, 0.5f), Quaternion.identity,
				new Vector3(0.5f, 0.5f, 0.5f));
			sharedMaterial.SetMatrix(ProjectionProperty, toTexture * current.projectionMatrix);
		}
	}

	public void RenderReflectionOnce(Camera camera)
	{
		// The reflection camera drawing a tile (a mask that keeps the water
		// layer) would render itself from inside its own render.
		if (!camera || camera == reflectionCamera)
			return;
		if (m_RenderedThisFrame == null)
			m_RenderedThisFrame = new Dictionary<Camera, bool>();
		bool rendered;
		if (!m_RenderedThisFrame.TryGetValue(camera, out rendered))
			m_RenderedThisFrame[camera] = rendered = false;
		if (rendered)
			return;
		if (!reflectionCamera)
			reflectionCamera = CreateReflectionCameraFor(camera);
		RenderReflection(camera, reflectionCamera);
		m_RenderedThisFrame[camera] = true;
	}

	int MaskWithoutWater(int mask)
	{
		int layer = LayerMask.NameToLayer(WaterLayerName);
		return layer >= 0 && layer < 32 ? mask & ~(1 << layer) : mask;
	}

	public Camera CreateReflectionCameraFor(Camera camera)
	{
		string name = gameObject.name + NameSeparator + camera.name;
		GameObject go = GameObject.Find(name);
		if (!go)
			go = new GameObject(name, new System.Type[] { typeof(Camera) });
		if (!go.GetComponent(typeof(Camera)))
			go.AddComponent(typeof(Camera));
		Camera r = go.camera;
		r.backgroundColor = clearColor;
		r.clearFlags = reflectSkybox ? 1 : 2;
		ApplyStandardCameraSettings(r, reflectionMask);
		if (!r.targetTexture)
			r.targetTexture = CreateReflectionTexture(camera);
		return r;
	}

	public void ApplyStandardCameraSettings(Camera camera, LayerMask mask)
	{
		camera.cullingMask = MaskWithoutWater(mask.value);
		camera.backgroundColor = Color.black;
		camera.enabled = false;
	}

	public RenderTexture CreateReflectionTexture(Camera camera)
	{
		RenderTexture made = new RenderTexture(Mathf.FloorAsInt(camera.pixelWidth * 0.5f),
			Mathf.FloorAsInt(camera.pixelHeight * 0.5f), 24);
		made.hideFlags = PlanarReflectionRig.TextureHideFlags;
		return made;
	}

	public void ResetReflectionCamera(Camera camera)
	{
		camera.depthTextureMode = 0;
		camera.backgroundColor = Color.black;
		camera.clearFlags = 2;
		camera.renderingPath = 1;
	}

	public void RenderReflection(Camera source, Camera r)
	{
		if (!r)
			return;
		if (sharedMaterial && !sharedMaterial.HasProperty(textureProperty))
			return;
		r.cullingMask = MaskWithoutWater(reflectionMask.value);
		ResetReflectionCamera(r);
		r.backgroundColor = clearColor;
		r.clearFlags = reflectSkybox ? 1 : 2;
		if (reflectSkybox)
		{
			Skybox sky = source.GetComponent(typeof(Skybox)) as Skybox;
			if (sky)
			{
				Skybox own = r.GetComponent(typeof(Skybox)) as Skybox;
				if (!own)
					own = r.gameObject.AddComponent(typeof(Skybox)) as Skybox;
				own.material = sky.material;
			}
		}
		GL.SetRevertBackfacing(true);
		Vector3 e = source.transform.worldEulerAngles;
		r.transform.worldEulerAngles = new Vector3(-e.x, e.y, e.z);
		r.transform.position = source.transform.position;

		Vector3 p = transform.position;
		Vector3 n = transform.upAxis;
		Matrix4x4 reflection = PlanarReflection.BuildReflectionMatrix(PlanarReflectionRig.Plane(p, n, clipPlaneOffset));
		m_LastCameraPosition = source.transform.position;
		Vector3 newPosition = reflection.TransformPointAffine(m_LastCameraPosition);
		r.worldToCameraMatrix = source.worldToCameraMatrix * reflection;
		Vector4 clip = PlanarReflection.MakeClipPlaneInCameraSpace(r, p, n, 1.0f, clipPlaneOffset);
		r.projectionMatrix = PlanarReflection.ApplyObliqueNearPlane(source.projectionMatrix, clip);
		r.transform.position = newPosition;
		e = source.transform.worldEulerAngles;
		r.transform.worldEulerAngles = new Vector3(-e.x, e.y, e.z);
		r.Render();
		GL.SetRevertBackfacing(false);
	}
}
