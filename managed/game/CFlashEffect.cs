using KorvoEngine;

// The screen flash of cleared stages and destroyed tiles: a quad in front of
// the camera whose material's alpha follows the intensity, which falls back
// to nothing by itself; at 0 the component switches itself off.
public class CFlashEffect : MonoBehaviour
{
	public float m_Intensity;
	public float m_FadePerSecond = 1.5F;

	void Update()
	{
		m_Intensity = Mathf.Max(0F, m_Intensity - m_FadePerSecond * Time.deltaTime);
		Renderer r = renderer;
		if (r != null)
		{
			Color c = r.material.primaryColor;
			c.a = m_Intensity;
			r.material.primaryColor = c;
			r.enabled = m_Intensity > 0F;
		}
		if (m_Intensity <= 0F) enabled = false;
	}
}
