using System;
using Object = KorvoEngine.Object;
using KorvoEngine;

// The objects a planar reflection renders with: square power-of-two
// textures, hidden per-camera mirror cameras, and the copy of a source
// camera's settings onto them. Shared by the mirror and the water surfaces.
public static class PlanarReflectionRig
{
	// Textures the reflections render into are not saved.
	public const int TextureHideFlags = 4;
	// Layer 4 (water) never shows in a reflection or refraction.
	public const int WaterLayerBit = 1 << 4;
	// A component every extra camera gets by class name.
	public const string ExtraCameraComponent = "FlareLayer";
	public const string NameSeparator = " for ";

	// A live texture of the wanted size, or a new one (the old one destroyed).
	public static RenderTexture EnsureTexture(RenderTexture current, ref int builtSize, int size, string prefix,
		int ownerID)
	{
		if (current && builtSize == size)
			return current;
		if (current)
			Object.DestroyImmediate(current);
		RenderTexture made = new RenderTexture(size, size, 16);
		made.name = prefix + ownerID;
		made.isPowerOfTwo = true;
		made.hideFlags = TextureHideFlags;
		builtSize = size;
		return made;
	}

	// A disabled camera placed at the surface, with a skybox and the extra
	// component, hidden (13) and named prefix + owner id + separator + source id.
	public static Camera MakeCamera(string prefix, int ownerID, Camera source, Transform surface)
	{
		GameObject go = new GameObject(prefix + ownerID + NameSeparator + source.GetInstanceID(),
			new Type[] { typeof(Camera), typeof(Skybox) });
		Camera made = go.camera;
		made.enabled = false;
		made.transform.position = surface.position;
		made.transform.rotation = surface.rotation;
		go.AddComponent(ExtraCameraComponent);
		go.hideFlags = EffectSupport.RuntimeHideFlags;
		return made;
	}

	// The map's camera for a source, when the entry is a live camera.
	public static Camera Lookup(System.Collections.Hashtable map, Camera source)
	{
		Camera found = map[source] as Camera;
		return found ? found : null;
	}

	// Destroys the game object of every camera in the map and empties it.
	public static void DestroyCameras(System.Collections.Hashtable map)
	{
		foreach (System.Collections.DictionaryEntry entry in map)
		{
			Camera camera = entry.Value as Camera;
			if (camera)
				Object.DestroyImmediate(camera.gameObject);
		}
		map.Clear();
	}

	// Clear flags, background and skybox, then the view volume, in that order.
	public static void CopySettings(Camera source, Camera dest)
	{
		if (!dest)
			return;
		dest.clearFlags = source.clearFlags;
		dest.backgroundColor = source.backgroundColor;
		if (source.clearFlags == 1)
		{
			Skybox sky = source.GetComponent(typeof(Skybox)) as Skybox;
			Skybox destSky = dest.GetComponent(typeof(Skybox)) as Skybox;
			if (destSky)
			{
				if (!sky || !sky.material)
				{
					destSky.enabled = false;
				}
				else
				{
					destSky.enabled = true;
					destSky.material = sky.material;
				}
			}
		}
		dest.farClipPlane = source.farClipPlane;
		dest.nearClipPlane = source.nearClipPlane;
		dest.orthographic = source.orthographic;
		dest.fieldOfView = source.fieldOfView;
		dest.aspect = source.aspect;
		dest.orthographicSize = source.orthographicSize;
	}

	// The reflection plane through p with normal n, pushed by the offset.
	public static Vector4 Plane(Vector3 p, Vector3 n, float clipPlaneOffset)
	{
		return new Vector4(n.x, n.y, n.z, -Vector3.DotProduct(n, p) - clipPlaneOffset);
	}

	// Renders `reflected` into `target` as `source` sees the world mirrored
	// in the plane through p with normal n: the reflected view, an oblique
	// near plane on the surface, back faces swapped while it draws. The
	// reflected camera's pitch is the source's negated, or level when
	// `levelPitch`; its position is put back afterwards.
	public static void RenderReflected(Camera source, Camera reflected, Vector3 p, Vector3 n, float clipPlaneOffset,
		int cullingMask, RenderTexture target, bool levelPitch)
	{
		Matrix4x4 reflection = Matrix4x4.zero;
		PlanarReflection.BuildReflectionMatrix(ref reflection, Plane(p, n, clipPlaneOffset));
		Vector3 oldPosition = source.transform.position;
		Vector3 newPosition = reflection.TransformPointAffine(oldPosition);
		reflected.worldToCameraMatrix = source.worldToCameraMatrix * reflection;
		Vector4 clip = PlanarReflection.MakeClipPlaneInCameraSpace(reflected, p, n, 1.0f, clipPlaneOffset);
		Matrix4x4 projection = source.projectionMatrix;
		PlanarReflection.ApplyObliqueNearPlane(ref projection, clip);
		reflected.projectionMatrix = projection;
		reflected.cullingMask = cullingMask;
		reflected.targetTexture = target;
		GL.SetRevertBackfacing(true);
		reflected.transform.position = newPosition;
		Vector3 euler = source.transform.worldEulerAngles;
		reflected.transform.worldEulerAngles = new Vector3(levelPitch ? 0.0f : -euler.x, euler.y, euler.z);
		reflected.Render();
		reflected.transform.position = oldPosition;
		GL.SetRevertBackfacing(false);
	}
}
