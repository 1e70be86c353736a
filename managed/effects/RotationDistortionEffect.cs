using KorvoEngine;

// The rotation both distortion effects draw with: the rotation as a matrix
// and as an angle in radians, the centre and the two radii, corrected for a
// source stored upside down (its texel height is negative), where the
// centre's y and the direction of turn flip. The caller's values stay as
// they are. How the shader spreads the turn over the region is its own.
public class DistortionBlitter
{
	// Shared with the distortion shaders.
	public const string RotationProperty = "_Rotation";
	public const string CentreRadiusProperty = "_CentreRadius";
	public const string AngleProperty = "_Angle";

	public static void RotationBlit(Material material, RenderTexture source, RenderTexture destination,
		float angle, Vector2 centre, Vector2 radius)
	{
		float centreY = centre.y;
		if (source.texelExtent.y < 0f)
		{
			centreY = 1f - centreY;
			angle = -angle;
		}
		Matrix4x4 rotation = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0f, 0f, angle), Vector3.one);
		material.SetMatrix(RotationProperty, rotation);
		material.SetVectorAsColor(CentreRadiusProperty, new Vector4(centre.x, centreY, radius.x, radius.y));
		material.SetFloat(AngleProperty, (float)(angle * 0.0174532924));
		Graphics.Blit(source, destination, material);
	}
}

public class RotationDistortionEffect : ShaderEffectBase
{
	public Vector2 radius = new Vector2(0.3f, 0.3f);
	public float angle = 50f;
	public Vector2 centre = new Vector2(0.5f, 0.5f);

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		DistortionBlitter.RotationBlit(material, source, destination, angle, centre, radius);
	}
}

// The same turn over a wider region, with a shader of its own.
public class WideRotationDistortionEffect : ShaderEffectBase
{
	public Vector2 radius = new Vector2(0.4f, 0.4f);
	public float angle = 50f;
	public Vector2 centre = new Vector2(0.5f, 0.5f);

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		DistortionBlitter.RotationBlit(material, source, destination, angle, centre, radius);
	}
}
