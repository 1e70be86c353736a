using KorvoEngine;

// First form of the sound player: the music switch the HUD turns on and off,
// and the effects asked for (kept until the audio sources play them).
public class CSoundPlayer : MonoBehaviour
{
	public Behaviour m_MusicSwitch;
	public int m_LastEffect = -1;
	public int m_EffectsPlayed;

	public void PlayEffect(int effect)
	{
		m_LastEffect = effect;
		m_EffectsPlayed++;
	}
}
