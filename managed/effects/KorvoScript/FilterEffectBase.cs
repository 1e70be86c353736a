using System;
using KorvoEngine;

// The base of the image effects written in the engine's script dialect,
// kept in the form the dialect's compiler gives them: every method virtual
// (the effects reach RequireMaterial, VerifySupport and FrameEdgeQuads, and
// the base reaches DisableAsUnsupported, through the table of virtual
// methods), an empty Main in every class. It holds no state. An effect
// that cannot run here is switched off with an error instead of raising
// one; materials are made with hide flags 4 and never destroyed.
[Serializable]
public class FilterEffectBase : MonoBehaviour
{
	public const int MaterialHideFlags = 4;
	public const int QuadsMode = 7;

	public FilterEffectBase()
	{
	}

	public virtual void Main()
	{
	}

	// A one-pixel frame round the destination drawn with every pass of the
	// material; the destination stays the active render texture.
	public virtual void FrameEdgeQuads(RenderTexture dest, Material material)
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
			EdgeQuad(0f, pw, 0f, 1f);
			EdgeQuad(1f - pw, 1f, 0f, 1f);
			EdgeQuad(0f, 1f, 0f, ph);
			EdgeQuad(0f, 1f, 1f - ph, 1f);
			GL.End();
		}
		GL.PopMatrix();
	}

	// v runs from 1 at the quad's lower edge to 0 at its upper edge.
	static void EdgeQuad(float x1, float x2, float y1, float y2)
	{
		GL.TexCoord2(0f, 1f);
		GL.Vertex3(x1, y1, 0.1f);
		GL.TexCoord2(1f, 1f);
		GL.Vertex3(x2, y1, 0.1f);
		GL.TexCoord2(1f, 0f);
		GL.Vertex3(x2, y2, 0.1f);
		GL.TexCoord2(0f, 0f);
		GL.Vertex3(x1, y2, 0.1f);
	}

	public virtual void DisableAsUnsupported()
	{
		Debug.ReportError("The image effect " + ToString() + " is not supported on this platform; it is switched off.");
		enabled = false;
	}

	// Reports the shader and switches the effect off when the shader cannot
	// run here; false whatever it finds.
	public virtual bool ReportShader(Shader shader)
	{
		Debug.ReportInfo("Checking the shader " + shader.ToString() + " of the effect " + ToString() + " for support.");
		if (!shader.isSupported)
			DisableAsUnsupported();
		return false;
	}

	public virtual bool VerifySupport(bool needsDepth)
	{
		if (!SystemInfo.supportsImageEffects || !SystemInfo.supportsRenderTextures)
		{
			DisableAsUnsupported();
			return false;
		}
		if (needsDepth && !SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.Depth))
		{
			DisableAsUnsupported();
			return false;
		}
		return true;
	}

	public virtual bool VerifySupport()
	{
		return VerifySupport(false);
	}

	// The material while it is made from the shader, else a new one of it;
	// null for a missing or unsupported shader, which leaves the effect on.
	public virtual Material MaterialFor(Shader shader, Material material)
	{
		if (material && material.shader == shader)
			return material;
		if (!shader)
		{
			Debug.ReportInfo("Missing shader in " + ToString());
			return null;
		}
		if (shader.isSupported)
		{
			Material made = new Material(shader);
			made.hideFlags = MaterialHideFlags;
			if (made)
				return made;
		}
		return null;
	}

	// As MaterialFor, but a missing shader switches the effect off and an
	// unsupported one does so with two errors. A material of another shader
	// is dropped, not destroyed.
	public virtual Material RequireMaterial(Shader shader, Material material)
	{
		if (material && material.shader == shader)
			return material;
		if (!shader)
		{
			Debug.ReportInfo("Missing shader in " + ToString());
			enabled = false;
			return null;
		}
		if (shader.isSupported)
		{
			Material made = new Material(shader);
			made.hideFlags = MaterialHideFlags;
			if (made)
				return made;
			return null;
		}
		DisableAsUnsupported();
		Debug.ReportError("The shader " + shader.ToString() + " of the effect " + ToString() + " is not supported on this platform!");
		return null;
	}
}
