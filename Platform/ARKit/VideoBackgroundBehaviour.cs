using KorvoEngine;
using Object = KorvoEngine.Object;

// The camera picture behind the scene, on the AR camera: the tracker has the
// kit write each frame's picture into this texture; before the camera clears
// (depth only, from the first picture on) the picture is drawn over the whole
// view. When the tracker stops, the picture goes and the camera clears as it
// did before.
public class VideoBackgroundBehaviour : MonoBehaviour
{
	public const string ShaderSource =
		"Shader \"Hidden/Video Background\" {\n" +
		"  Properties { _MainTex (\"\", 2D) = \"white\" {} }\n" +
		"  SubShader { Pass {\n" +
		"    ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n" +
		"    SetTexture [_MainTex] { combine texture }\n" +
		"  } }\n" +
		"  Fallback Off\n" +
		"}\n";

	Texture2D m_Picture;
	Material m_Material;
	int m_ClearFlags = -1;

	// The texture the kit fills, made at the video mode's size.
	public Texture2D Picture(int width, int height)
	{
		if (m_Picture == null || m_Picture.width != width || m_Picture.height != height)
		{
			if (m_Picture != null)
				Object.Destroy(m_Picture);
			m_Picture = new Texture2D(width, height, TextureFormat.RGB24, false);
		}
		return m_Picture;
	}

	// Called by the tracker once the kit has filled the picture.
	public void PictureUpdated()
	{
		if (m_ClearFlags < 0)
			m_ClearFlags = camera.clearFlags;
		camera.clearFlags = 3;
	}

	// Called by the tracker when it stops.
	public void PictureStopped()
	{
		if (m_Picture != null)
			Object.Destroy(m_Picture);
		m_Picture = null;
		if (m_ClearFlags >= 0 && camera != null)
			camera.clearFlags = m_ClearFlags;
		m_ClearFlags = -1;
	}

	void OnPreRender()
	{
		if (m_Picture == null)
			return;
		if (m_Material == null)
		{
			m_Material = new Material(ShaderSource);
			m_Material.hideFlags = 13;
			m_Material.shader.hideFlags = 13;
		}
		m_Material.SetTexture("_MainTex", m_Picture);
		GL.PushMatrix();
		GL.LoadOrtho();
		for (int pass = 0; pass < m_Material.passCount; ++pass)
		{
			m_Material.SetPass(pass);
			GL.Begin(7);
			GL.TexCoord2(0F, 0F); GL.Vertex3(0F, 0F, 0.5F);
			GL.TexCoord2(1F, 0F); GL.Vertex3(1F, 0F, 0.5F);
			GL.TexCoord2(1F, 1F); GL.Vertex3(1F, 1F, 0.5F);
			GL.TexCoord2(0F, 1F); GL.Vertex3(0F, 1F, 0.5F);
			GL.End();
		}
		GL.PopMatrix();
	}

	void OnDestroy()
	{
		if (m_Picture != null)
			Object.Destroy(m_Picture);
		if (m_Material != null)
			Object.Destroy(m_Material);
	}
}
