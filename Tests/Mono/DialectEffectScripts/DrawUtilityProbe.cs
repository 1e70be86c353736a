using KorvoEngine;

namespace KorvoDialectEffectTests
{
	// Draws the camera image through the drawing utility: the source halved
	// over the whole destination by a viewport quad (flipped, which keeps the
	// centred square in place), then its one-pixel frame in black.
	public class DrawUtilityProbe : MonoBehaviour
	{
		const string HalfShader = "Shader \"Hidden/Probe/Half\" { Properties { _MainTex (\"Image\", 2D) = \"white\" {} } "
			+ "SubShader { Pass { ZTest Always Cull Off ZWrite Off "
			+ "SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 0.5) combine texture * constant } } } }";
		const string BlackShader = "Shader \"Hidden/Probe/Black\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Color (0, 0, 0, 1) } } }";

		Material m_Half;
		Material m_Black;

		void OnRenderImage(RenderTexture source, RenderTexture destination)
		{
			if (!m_Half)
			{
				m_Half = new Material(HalfShader);
				m_Half.hideFlags = 13;
				m_Black = new Material(BlackShader);
				m_Black.hideFlags = 13;
			}
			// The frame quads need the target's size: the screen (a null
			// destination) has none, so the drawing goes through a temporary.
			RenderTexture drawn = RenderTexture.GetTemporary(source.width, source.height, 0);
			EffectDrawUtility.DrawViewportQuad(0f, 1f, 0f, 1f, source, drawn, m_Half);
			EffectDrawUtility.FrameEdgeQuads(drawn, m_Black);
			Graphics.Blit(drawn, destination);
			RenderTexture.ReleaseTemporary(drawn);
		}
	}
}
