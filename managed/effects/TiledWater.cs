using KorvoEngine;

public enum TileShaderQuality
{
	Low = 0,
	Medium = 1,
	High = 2,
}

// The tiled water's parent: the material every tile shares, the quality
// that picks its shader's level of detail, and the soft edges that need the
// camera's depth texture.
public class TiledWaterMaterialHost : MonoBehaviour
{
	public const string EdgeBlendKeyword = ReflectiveWaterSurface.EdgeBlendOnKeyword;
	public const string EdgeBlendOffKeyword = ReflectiveWaterSurface.EdgeBlendOffKeyword;

	public Material sharedMaterial;
	public TileShaderQuality quality = TileShaderQuality.High;
	public bool edgeBlend = true;

	public void Update()
	{
		if (sharedMaterial)
			ApplyQualitySettings();
	}

	public static int LevelOfDetail(TileShaderQuality quality)
	{
		if ((int)quality >= 2)
			return 501;
		if ((int)quality == 1)
			return 301;
		return 201;
	}

	public void ApplyQualitySettings()
	{
		Shader shader = sharedMaterial.shader;
		if (shader)
			shader.maximumLOD = LevelOfDetail(quality);
		if (edgeBlend)
		{
			Shader.EnableKeyword(EdgeBlendKeyword);
			Shader.DisableKeyword(EdgeBlendOffKeyword);
			Camera main = Camera.main;
			if (main)
				main.depthTextureMode = main.depthTextureMode | 1;
		}
		else
		{
			Shader.EnableKeyword(EdgeBlendOffKeyword);
			Shader.DisableKeyword(EdgeBlendKeyword);
		}
	}

	public void TileBeingRendered(Transform tile, Camera camera)
	{
		if (camera && edgeBlend)
			camera.depthTextureMode = camera.depthTextureMode | 1;
	}
}

// On each tile: forwards the tile's before-render call to the parent's
// reflection renderer and material host, for the camera about to draw it.
public class WaterTileRenderHook : MonoBehaviour
{
	public TileReflectionRenderer reflectionRenderer;
	public TiledWaterMaterialHost materialHost;

	public void Start()
	{
		AcquireComponents();
	}

	public void AcquireComponents()
	{
		Transform owner = transform.parent ? transform.parent : transform;
		if (!reflectionRenderer)
			reflectionRenderer = owner.GetComponent(typeof(TileReflectionRenderer)) as TileReflectionRenderer;
		if (!materialHost)
			materialHost = owner.GetComponent(typeof(TiledWaterMaterialHost)) as TiledWaterMaterialHost;
	}

	public void OnWillRenderObject()
	{
		Camera current = Camera.current;
		if (reflectionRenderer)
			reflectionRenderer.TileBeingRendered(transform, current);
		if (materialHost)
			materialHost.TileBeingRendered(transform, current);
	}
}

// Hands the sun's direction to the tiled water's material.
public class SunDirectionFeeder : MonoBehaviour
{
	public Transform sun;
	public TiledWaterMaterialHost materialHost;

	public void Start()
	{
		FindMaterialHost();
	}

	public void Update()
	{
		UpdateSunDirection();
	}

	public void FindMaterialHost()
	{
		materialHost = GetComponent(typeof(TiledWaterMaterialHost)) as TiledWaterMaterialHost;
	}

	public void UpdateSunDirection()
	{
		if (!materialHost)
			FindMaterialHost();
		if (!sun || !materialHost || !materialHost.sharedMaterial)
			return;
		Vector3 f = sun.forwardAxis;
		materialHost.sharedMaterial.SetVectorAsColor(ReflectiveWaterSurface.LightDirectionProperty,
			new Vector4(f.x, f.y, f.z, 0.0f));
	}
}

// A shader keyword switched with the component's enabled state.
public class TileKeywordToggle : MonoBehaviour
{
	public const string OnKeyword = "TILES_DETAIL_ON";
	public const string OffKeyword = "TILES_DETAIL_OFF";

	public TiledWaterMaterialHost materialHost;

	public void Start()
	{
		FindMaterialHost();
	}

	public void FindMaterialHost()
	{
		if (!materialHost)
			materialHost = GetComponent(typeof(TiledWaterMaterialHost)) as TiledWaterMaterialHost;
	}

	public void OnEnable()
	{
		Shader.EnableKeyword(OnKeyword);
		Shader.DisableKeyword(OffKeyword);
	}

	public void OnDisable()
	{
		Shader.EnableKeyword(OffKeyword);
		Shader.DisableKeyword(OnKeyword);
	}
}

public class TileKeywordToggleVariant : TileKeywordToggle
{
}

// A saved copy of a mesh's vertices and normals.
public class MeshStateSnapshot
{
	public Mesh mesh;
	public Vector3[] vertices;
	public Vector3[] normals;

	public MeshStateSnapshot(Mesh mesh)
	{
		this.mesh = mesh;
		vertices = mesh.vertices;
		normals = mesh.normals;
	}

	public void Restore()
	{
		mesh.vertices = vertices;
		mesh.normals = normals;
	}
}
