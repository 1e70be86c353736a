using System;
using KorvoEngine;

// Edges found in the camera's depth-and-normals texture, blended toward a
// background colour; the mode picks one of the shader's two passes.
[Serializable]
public class DepthContrastEffect : FilterEffectBase
{
	public const string SensitivityProperty = "_Sensitivity";
	public const string BlendProperty = "_BlendValue";
	public const string BackgroundProperty = "_BackgroundColor";

	public Shader shader;
	public Material material;
	public int mode;
	public float sensitivityA;
	public float sensitivityB;
	public float blend;
	public Color backgroundColor;

	public DepthContrastEffect()
	{
		mode = 0;
		sensitivityA = 1.0f;
		sensitivityB = 1.0f;
		blend = 0.0f;
		backgroundColor = new Color(1f, 1f, 1f, 1f);
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		source.filterMode = FilterMode.Point;
		material.SetColor(SensitivityProperty, new Color(sensitivityA, sensitivityB, 1.0f, sensitivityB));
		material.SetFloat(BlendProperty, blend);
		material.SetColor(BackgroundProperty, new Color(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a));
		Graphics.Blit(source, destination, material, mode == 0 ? 0 : 1);
	}

	// The depth-and-normals texture, whatever Start found.
	public virtual void OnEnable()
	{
		camera.depthTextureMode = camera.depthTextureMode | 2;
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
