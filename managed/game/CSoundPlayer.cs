using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

// The game's one place for sound: the menu and game music with the
// cross-fades between them, the effect source and its 32 clips, the
// sources that follow the effects volume, and the first-run defaults of
// the sound and display preferences.
public class CSoundPlayer : MonoBehaviour
{
	public const int ClipCount = 32;

	// The effect clips; the member names are the clips' resource names.
	public enum eSounds
	{
		CascadeFive, CornerSweep, Bonus, Effect3, Combo, CornerTriple, DoubleLine, Effect7,
		Effect8, Effect9, Effect10, CascadeThree, Three, Four, Five, Six,
		LineSpecial, Recolour, Effect18, Effect19, Select, Effect21, Effect22, Effect23,
		FaceSweep, OppositeSweep, Band, Deselect, Effect28, Swap, AllFaces, Neighbour
	}

	static CSoundPlayer s_Instance;

	public AudioSource m_EffectSource;
	public List<AudioSource> m_Sources;
	public AudioSource m_GameMusic;
	public Behaviour m_MusicSwitch;
	public AudioSource m_MenuMusic;
	public AudioClip[] m_EffectClips;
	public AudioClip[] m_MusicTracks;
	public AudioSource m_ExtraSource0, m_ExtraSource1, m_ExtraSource2, m_ExtraSource3;
	public float m_MusicVolume = 0.5F;
	public float m_EffectsVolume = 1.0F;
	public bool m_FadeToMenu;
	public bool m_FadeToGame;
	// The last effect asked for: what the log and the tests see of a turn.
	public int m_LastEffect = -1;

	public static CSoundPlayer Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoSoundPlayer); }
	}

	public AudioSource GameMusic { get { return m_GameMusic; } set { m_GameMusic = value; } }
	public AudioSource MenuMusic { get { return m_MenuMusic; } set { m_MenuMusic = value; } }
	public AudioSource EffectSource { get { return m_EffectSource; } set { m_EffectSource = value; } }

	static AudioSource SourceOf(string objectName)
	{
		GameObject found = GameObject.Find(objectName);
		if (found == null)
		{
			Debug.ReportError("The sound object \"" + objectName + "\" is missing");
			return null;
		}
		return found.GetComponent(typeof(AudioSource)) as AudioSource;
	}

	AudioSource[] ExtraSources()
	{
		return new AudioSource[] { m_ExtraSource0, m_ExtraSource1, m_ExtraSource2, m_ExtraSource3 };
	}

	// Run once by the game-mode controller's start-up.
	public void Setup()
	{
		m_GameMusic = SourceOf(CGameLiterals.GameMusicObject);
		if (m_GameMusic != null)
			m_MusicSwitch = m_GameMusic.GetComponent(CGameLiterals.MusicSwitchClass) as Behaviour;
		m_MenuMusic = SourceOf(CGameLiterals.MenuMusicObject);
		m_EffectSource = SourceOf(CGameLiterals.EffectSourceObject);
		string[] extras = CGameLiterals.ExtraSoundObjects;
		m_ExtraSource0 = SourceOf(extras[0]);
		m_ExtraSource1 = SourceOf(extras[1]);
		m_ExtraSource2 = SourceOf(extras[2]);
		m_ExtraSource3 = SourceOf(extras[3]);
		if (PlayerPrefs.GetInt(CGameLiterals.FirstRunKey, 0) == 0) WriteFirstRunDefaults();
		m_MusicVolume = PlayerPrefs.GetFloat(CGameLiterals.MusicVolumeKey, 0F);
		m_EffectsVolume = PlayerPrefs.GetFloat(CGameLiterals.EffectsVolumeKey, 0F);
		if (m_EffectSource != null) m_EffectSource.volume = m_EffectsVolume;
		foreach (AudioSource extra in ExtraSources())
			if (extra != null) extra.volume = m_EffectsVolume;
		if (m_MenuMusic != null) m_MenuMusic.volume = m_MusicVolume;
	}

	// The first iPad, the first iPhone and the first three iPod touch
	// generations start in low-detail mode.
	static int LowDetailDefault()
	{
		switch ((int)iPhoneSettings.generation)
		{
			case 7: case 1: case 4: case 5: case 6: return 1;
		}
		return 0;
	}

	static void WriteFirstRunDefaults()
	{
		try
		{
			PlayerPrefs.SetIntOrRaise(CGameLiterals.FirstRunKey, 1);
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.MusicVolumeKey, 0.5F);
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.EffectsVolumeKey, 0.75F);
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.RotationSensitivityKey, 1.0F);
			PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, LowDetailDefault());
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.SpareFloatKey, 0.5F);
		}
		catch (PreferencesException e)
		{
			Debug.ReportError("The first-run preferences were not stored: " + e.Message);
		}
	}

	public void PlayEffect(int clip)
	{
		Debug.ReportInfo("Sound effect " + clip + " at frame " + Time.frameCount);
		m_LastEffect = clip;
		if (m_EffectSource == null || m_EffectClips == null || clip < 0 || clip >= m_EffectClips.Length) return;
		AudioClip effect = m_EffectClips[clip];
		if (effect != null) m_EffectSource.PlayOneShot(effect);
	}

	public void PlayEffectDelayed(int clip, float delay)
	{
		RunCoroutine(EffectLater(clip, delay));
	}

	IEnumerator EffectLater(int clip, float delay)
	{
		yield return new WaitForSeconds(delay);
		PlayEffect(clip);
	}

	// The clips are loaded only for a game (mode 2); the mode passed in is not looked at.
	public void PrepareGameSounds(int mode)
	{
		m_Sources = new List<AudioSource>();
		CModeController controller = CModeController.Instance;
		if (controller == null || controller.m_GameMode != 2) return;
		m_EffectClips = new AudioClip[ClipCount];
		for (int i = 0; i < ClipCount; i++)
			m_EffectClips[i] = Resources.Load(CGameLiterals.EffectClipPrefix + ((eSounds)i).ToString(), typeof(AudioClip)) as AudioClip;
	}

	public void RegisterSource(AudioSource source)
	{
		if (m_Sources == null) m_Sources = new List<AudioSource>();
		m_Sources.Add(source);
	}

	public void ClearSources()
	{
		if (m_Sources != null) m_Sources.Clear();
	}

	public void PauseSources()
	{
		if (m_Sources == null) return;
		foreach (AudioSource source in m_Sources)
			if (source != null) source.Pause();
	}

	public void PlaySources()
	{
		if (m_Sources == null) return;
		foreach (AudioSource source in m_Sources)
			if (source != null) source.Play();
	}

	// Starting a fade ends the other one: two fades at once would pull both
	// musics down every frame and neither would ever end.
	public void PlayTrack(int track)
	{
		if (m_GameMusic == null) return;
		if (m_MusicTracks != null && track >= 0 && track < m_MusicTracks.Length)
			m_GameMusic.clip = m_MusicTracks[track];
		m_GameMusic.volume = 0.01F;
		m_GameMusic.Play();
		m_FadeToMenu = false;
		m_FadeToGame = true;
	}

	public void PlayMenuMusic()
	{
		if (m_MenuMusic == null) return;
		m_MenuMusic.volume = 0.01F;
		m_MenuMusic.Play();
		m_FadeToGame = false;
		m_FadeToMenu = true;
	}

	public void PauseGameMusic() { if (m_GameMusic != null) m_GameMusic.Pause(); }
	public void StopGameMusic() { if (m_GameMusic != null) m_GameMusic.Stop(); }
	public void PauseMenuMusic() { if (m_MenuMusic != null) m_MenuMusic.Pause(); }
	public void StopMenuMusic() { if (m_MenuMusic != null) m_MenuMusic.Stop(); }

	public void SyncVolumes()
	{
		if (m_EffectSource == null) return;
		float volume = m_EffectSource.volume;
		foreach (AudioSource extra in ExtraSources())
			if (extra != null) extra.volume = volume;
		if (m_Sources == null) return;
		foreach (AudioSource source in m_Sources)
			if (source != null) source.volume = volume;
	}

	void Update()
	{
		Fade(Time.deltaTime);
	}

	// One frame of the running cross-fade: the music going out falls by 0.5
	// per second, the one coming in rises by 0.25 per second to the music
	// volume.
	public void Fade(float dt)
	{
		if (m_FadeToGame && Crossfade(m_MenuMusic, m_GameMusic, dt)) m_FadeToGame = false;
		if (m_FadeToMenu && Crossfade(m_GameMusic, m_MenuMusic, dt)) m_FadeToMenu = false;
	}

	// True when the fade has ended.
	bool Crossfade(AudioSource outgoing, AudioSource incoming, float dt)
	{
		if (outgoing == null || incoming == null) return true;
		if (outgoing.volume > 0F) outgoing.volume = outgoing.volume - 0.5F * dt;
		if (incoming.volume < m_MusicVolume) incoming.volume = incoming.volume + 0.25F * dt;
		if (outgoing.volume > 0F || incoming.volume < m_MusicVolume) return false;
		incoming.volume = m_MusicVolume;
		outgoing.Stop();
		return true;
	}

	// The music the pause handler acts on in a game mode: the menu's in
	// mode 0, the game's in modes 2 and 3, none in the others.
	public AudioSource PausedMusic(int mode)
	{
		if (mode == 0) return m_MenuMusic;
		if (mode == 2 || mode == 3) return m_GameMusic;
		return null;
	}

	void OnApplicationPause(bool paused)
	{
		if (m_MenuMusic == null) return;
		CModeController controller = CModeController.Instance;
		AudioSource music = controller != null ? PausedMusic(controller.m_GameMode) : null;
		if (music == null) return;
		Debug.ReportInfo("Sound: " + music.name + (paused ? " pauses" : " plays on"));
		if (paused) music.Pause();
		else music.Play();
	}
}
