using KorvoEngine;

namespace SampleGame
{
	// Draws a translucent panel with a frame along the bottom of the camera's
	// picture, after the camera has drawn the scene.
	public class Overlay : MonoBehaviour
	{
		// Pass 0 fills, pass 1 draws the frame; neither reads nor writes depth.
		const string kShader =
			"Shader \"Sample/Overlay\" { SubShader {" +
			" Pass { ZTest Always ZWrite Off Cull Off Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha" +
			" Color (0.05, 0.08, 0.15, 0.55) }" +
			" Pass { ZTest Always ZWrite Off Cull Off Fog { Mode Off } Color (0.95, 0.8, 0.35, 1) } } }";

		// The panel over the 0..1 square of the picture, from the bottom left.
		static readonly Rect kPanel = new Rect(0.06F, 0.04F, 0.88F, 0.12F);

		Material material;

		void Start()
		{
			material = new Material(kShader);
		}

		void OnPostRender()
		{
			if (material == null)
				return;
			float x0 = kPanel.x, y0 = kPanel.y, x1 = kPanel.x + kPanel.width, y1 = kPanel.y + kPanel.height;
			GL.PushMatrix();
			GL.LoadOrtho();
			material.SetPass(0);
			GL.Begin(7);
			GL.Vertex3(x0, y0, 0);
			GL.Vertex3(x1, y0, 0);
			GL.Vertex3(x1, y1, 0);
			GL.Vertex3(x0, y1, 0);
			GL.End();
			material.SetPass(1);
			GL.Begin(1);
			GL.Vertex3(x0, y0, 0); GL.Vertex3(x1, y0, 0);
			GL.Vertex3(x1, y0, 0); GL.Vertex3(x1, y1, 0);
			GL.Vertex3(x1, y1, 0); GL.Vertex3(x0, y1, 0);
			GL.Vertex3(x0, y1, 0); GL.Vertex3(x0, y0, 0);
			GL.End();
			GL.PopMatrix();
		}
	}
}
