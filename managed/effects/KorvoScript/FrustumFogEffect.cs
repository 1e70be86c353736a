using System;
using KorvoEngine;

// Fog by distance and height: the four corner rays of the camera's view
// frustum, stretched to the far plane, go to the shader as the rows of a
// matrix, and the effect draws its own quad whose vertices carry the row
// of their corner in z. No temporaries; it draws into the destination.
[Serializable]
public class FrustumFogEffect : FilterEffectBase
{
	public const string CornersProperty = "_FrustumCorners";
	public const string CameraPositionProperty = "_CameraPosition";
	public const string DistanceProperty = "_FogDistance";
	public const string HeightProperty = "_FogHeight";
	public const string DensityProperty = "_FogDensity";
	public const string FogColorProperty = "_FogColor";
	public const string MainTextureProperty = EffectDrawUtility.SourceTextureProperty;

	public Shader shader;
	public Material material;
	public int mode;
	public float nearPlane;
	public float farPlane;
	public float viewAngle;
	public float viewAspect;
	public float fogStart;
	public float thickness;
	public float heightFalloff;
	public float baseHeight;
	public Color hazeColor;

	public FrustumFogEffect()
	{
		mode = 0;
		nearPlane = 0.5f;
		farPlane = 50.0f;
		viewAngle = 60.0f;
		viewAspect = 1.333333f;
		fogStart = 200.0f;
		thickness = 1.0f;
		heightFalloff = 100.0f;
		baseHeight = 0.0f;
		hazeColor = new Color(0.5f, 0.5f, 0.5f, 1f);
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		Camera cam = camera;
		nearPlane = cam.nearClipPlane;
		farPlane = cam.farClipPlane;
		viewAngle = cam.fieldOfView;
		viewAspect = cam.aspect;
		Transform view = cam.transform;
		Vector3 right = view.rightAxis;
		Vector3 up = view.upAxis;
		Vector3 forward = view.forwardAxis;
		float t = Mathf.Tan(viewAngle * 0.5f * 0.017453292f);
		Vector3 toRight = right * nearPlane * t * viewAspect;
		Vector3 toTop = up * nearPlane * t;
		Vector3 topLeft = forward * nearPlane - toRight + toTop;
		float scale = Vector3.Length(topLeft) * farPlane / nearPlane;
		topLeft = Vector3.UnitVector(topLeft) * scale;
		Vector3 topRight = Vector3.UnitVector(forward * nearPlane + toRight + toTop) * scale;
		Vector3 bottomRight = Vector3.UnitVector(forward * nearPlane + toRight - toTop) * scale;
		Vector3 bottomLeft = Vector3.UnitVector(forward * nearPlane - toRight - toTop) * scale;
		Matrix4x4 corners = Matrix4x4.identity;
		SetRow(ref corners, 0, topLeft);
		SetRow(ref corners, 1, topRight);
		SetRow(ref corners, 2, bottomRight);
		SetRow(ref corners, 3, bottomLeft);
		Vector3 position = view.position;
		material.SetMatrix(CornersProperty, corners);
		material.SetColor(CameraPositionProperty, new Color(position.x, position.y, position.z, 0f));
		material.SetColor(DistanceProperty, new Color(1.0f / fogStart, scale - fogStart, 0f, 0f));
		material.SetColor(HeightProperty, new Color(baseHeight, 1.0f / heightFalloff, 0f, 0f));
		material.SetFloat(DensityProperty, thickness * 0.01f);
		material.SetColor(FogColorProperty, hazeColor);
		DrawCornerQuad(source, destination, material, mode);
	}

	static void SetRow(ref Matrix4x4 m, int row, Vector3 v)
	{
		m[row, 0] = v.x;
		m[row, 1] = v.y;
		m[row, 2] = v.z;
		m[row, 3] = 0f;
	}

	// The vertices' z is the corner row: 3 bottom left, 2 bottom right,
	// 1 top right, 0 top left.
	public static void DrawCornerQuad(RenderTexture source, RenderTexture dest, Material material, int pass)
	{
		RenderTexture.active = dest;
		material.SetTexture(MainTextureProperty, source);
		GL.PushMatrix();
		GL.LoadProjectionMatrix(CornerQuadOrtho());
		material.SetPass(pass);
		GL.Begin(QuadsMode);
		GL.MultiTexCoord2(0, 0f, 0f);
		GL.Vertex3(0f, 0f, 3f);
		GL.MultiTexCoord2(0, 1f, 0f);
		GL.Vertex3(1f, 0f, 2f);
		GL.MultiTexCoord2(0, 1f, 1f);
		GL.Vertex3(1f, 1f, 1f);
		GL.MultiTexCoord2(0, 0f, 1f);
		GL.Vertex3(0f, 1f, 0f);
		GL.End();
		GL.PopMatrix();
	}

	// The 0..1 projection of GL.LoadOrtho with a depth range that holds
	// the corner rows: the plain one stops at z 1 and would clip the quad
	// to its top-left corner, since fixed-function passes cannot move the
	// vertices back to a visible depth as a program would.
	static Matrix4x4 CornerQuadOrtho()
	{
		float near = -4.0f;
		float far = 100.0f;
		Matrix4x4 m = Matrix4x4.identity;
		m[0, 0] = 2.0f;
		m[0, 3] = -1.0f;
		m[1, 1] = 2.0f;
		m[1, 3] = -1.0f;
		m[2, 2] = -2.0f / (far - near);
		m[2, 3] = -(far + near) / (far - near);
		return m;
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
