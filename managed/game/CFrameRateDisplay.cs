using KorvoEngine;

// The frame rate in the object's GUI text, red below 10, yellow below 30, green above.
public class CFrameRateDisplay : MonoBehaviour
{
	public float m_Interval = 0.5F;
	public float m_Accum = 0F;
	public int m_Frames = 0;
	public float m_TimeLeft = 0F;

	void Start()
	{
		if (guiText == null)
		{
			Debug.ReportInfo("The frame rate display needs a GUI text on its object");
			enabled = false;
			return;
		}
		m_TimeLeft = m_Interval;
	}

	public static Color RateColor(float fps)
	{
		if (fps < 10F)
			return Color.red;
		if (fps < 30F)
			return Color.yellow;
		return Color.green;
	}

	void Update()
	{
		float frame = Time.deltaTime;
		// A paused frame (no time passes) would add 0 / 0.
		if (frame <= 0F)
			return;
		m_TimeLeft -= frame;
		m_Accum += Time.timeScale / frame;
		++m_Frames;
		if (m_TimeLeft > 0F)
			return;
		float fps = m_Accum / m_Frames;
		guiText.text = string.Format("{0:F2} FPS", fps);
		// A text without a font has no material to colour.
		Material look = guiText.material;
		if (look != null)
			look.primaryColor = RateColor(fps);
		m_TimeLeft = m_Interval;
		m_Accum = 0F;
		m_Frames = 0;
	}
}
