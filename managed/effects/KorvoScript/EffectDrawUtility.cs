using System;
using KorvoEngine;

// Drawing for effects that lay down their own geometry instead of a blit:
// a textured quad that fills a camera's view at a distance, the one-pixel
// frame of the filter-effect base, and a textured quad between viewport
// coordinates. Each draws once per pass of the material; as in the frame
// quads, v is 1 at a quad's lower edge, so the source arrives flipped.
[Serializable]
public class EffectDrawUtility : MonoBehaviour
{
	public const string SourceTextureProperty = "_MainTex";
	public const int QuadsMode = 7;

	public EffectDrawUtility()
	{
	}

	public virtual void Main()
	{
	}

	public virtual void Notice(KorvoEngine.Object first, KorvoEngine.Object second)
	{
		Debug.ReportInfo("EffectDrawUtility: nothing to do here.");
	}

	public virtual void Idle()
	{
	}

	public static void DrawPlaneInView(float distance, RenderTexture source, RenderTexture dest, Material material, Camera camera)
	{
		RenderTexture.active = dest;
		material.SetTexture(SourceTextureProperty, source);
		GL.PushMatrix();
		GL.LoadIdentity();
		GL.LoadProjectionMatrix(camera.projectionMatrix);
		float half = camera.fieldOfView * 0.5f * 0.017453292f;
		float c = Mathf.Cos(half) / Mathf.Sin(half);
		float aspect = camera.aspect;
		float x1 = -aspect * distance / c;
		float x2 = aspect * distance / c;
		float y1 = -distance / c;
		float y2 = distance / c;
		float z = -distance;
		for (int i = 0; i < material.passCount; i++)
		{
			material.SetPass(i);
			GL.Begin(QuadsMode);
			Quad(x1, x2, y1, y2, z);
			GL.End();
		}
		GL.PopMatrix();
	}

	public static void FrameEdgeQuads(RenderTexture dest, Material material)
	{
		RenderTexture.active = dest;
		GL.PushMatrix();
		GL.LoadOrtho();
		float pw = 1f / (dest.width * 1f);
		float ph = 1f / (dest.height * 1f);
		for (int i = 0; i < material.passCount; i++)
		{
			material.SetPass(i);
			GL.Begin(QuadsMode);
			Quad(0f, pw, 0f, 1f, 0.1f);
			Quad(1f - pw, 1f, 0f, 1f, 0.1f);
			Quad(0f, 1f, 0f, ph, 0.1f);
			Quad(0f, 1f, 1f - ph, 1f, 0.1f);
			GL.End();
		}
		GL.PopMatrix();
	}

	public static void DrawViewportQuad(float x1, float x2, float y1, float y2, RenderTexture source, RenderTexture dest, Material material)
	{
		RenderTexture.active = dest;
		material.SetTexture(SourceTextureProperty, source);
		GL.PushMatrix();
		GL.LoadOrtho();
		for (int i = 0; i < material.passCount; i++)
		{
			material.SetPass(i);
			GL.Begin(QuadsMode);
			Quad(x1, x2, y1, y2, 0.1f);
			GL.End();
		}
		GL.PopMatrix();
	}

	static void Quad(float x1, float x2, float y1, float y2, float z)
	{
		GL.TexCoord2(0f, 1f);
		GL.Vertex3(x1, y1, z);
		GL.TexCoord2(1f, 1f);
		GL.Vertex3(x2, y1, z);
		GL.TexCoord2(1f, 0f);
		GL.Vertex3(x2, y2, z);
		GL.TexCoord2(0f, 0f);
		GL.Vertex3(x1, y2, z);
	}
}
