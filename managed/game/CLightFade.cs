using KorvoEngine;

// A flash that dies away: the light's range shrinks to the minimum, never above 80.
public class CLightFade : MonoBehaviour
{
	public float m_MinRange = 5.0F;
	public float m_Speed = 1.0F;

	void Update()
	{
		Light shining = light;
		if (shining.range > m_MinRange)
			shining.range = shining.range - m_Speed * Time.deltaTime;
		if (shining.range > 80F)
			shining.range = 80F;
	}
}
