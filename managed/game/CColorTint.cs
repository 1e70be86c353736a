using KorvoEngine;

// Tints the object's material, half transparent.
public class CColorTint : MonoBehaviour
{
	public Renderer m_Renderer;
	public Color m_Color;

	public void SetColor(Color color)
	{
		m_Renderer = gameObject.renderer;
		m_Color = new Color(color.r, color.g, color.b, 0.5F);
		m_Renderer.material.SetColor("_Color", m_Color);
	}
}
