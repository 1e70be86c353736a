using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The sound player of the scene ("Sound Player"), set up by the mode
	// controller's start. The fades are stepped by hand with the player's
	// own step switched off.
	public class SoundTests : IDisposable
	{
		const float Frame = 1F / 60F;

		static CSoundPlayer Sound { get { return CSoundPlayer.Instance; } }

		// The controller's start (which sets the sound player up) may follow the first tests.
		static bool Ready { get { return CModeController.s_SoundPlayer != null; } }

		public void Dispose()
		{
			CSoundPlayer sound = Sound;
			sound.enabled = true;
			sound.m_FadeToGame = sound.m_FadeToMenu = false;
			sound.StopGameMusic();
			sound.StopMenuMusic();
			CModeController.Instance.m_GameMode = 0;
		}

		// Steps the fade for the seconds given (at 60 frames a second).
		static void Run(CSoundPlayer sound, float seconds)
		{
			int frames = (int)Math.Round(seconds / Frame);
			for (int i = 0; i < frames; i++) sound.Fade(Frame);
		}

		static CSoundPlayer Playing()
		{
			CSoundPlayer sound = Sound;
			sound.enabled = false;
			Check.True(sound.m_GameMusic != null && sound.m_MenuMusic != null && sound.m_EffectSource != null, "the sources found");
			sound.m_MusicVolume = 0.5F;
			sound.m_MenuMusic.volume = 0.5F;
			sound.m_MenuMusic.Play();
			return sound;
		}

		// The mode controller's start ran the set-up: the sources by their
		// objects' names.
		public IEnumerator TestSetupFindsTheSources()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Sound;
			Check.Same(sound, CModeController.s_SoundPlayer, "the controller's sound player");
			Check.Equal(CGameLiterals.GameMusicObject, sound.m_GameMusic.name, "game music");
			Check.Equal(CGameLiterals.MenuMusicObject, sound.m_MenuMusic.name, "menu music");
			Check.Equal(CGameLiterals.EffectSourceObject, sound.m_EffectSource.name, "effect source");
			Check.Equal(CGameLiterals.ExtraSoundObjects[3], sound.m_ExtraSource3.name, "the fourth extra source");
			// (The music switch, the game music's reverb filter, has no managed
			// class yet, so its lookup finds nothing to wrap.)
		}

		// The game music fades in at 0.25 a second while the menu music
		// fades out at 0.5 a second; the fade ends with both at their marks.
		public IEnumerator TestPlayTrackFadesTheGameMusicIn()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Playing();
			sound.PlayTrack(2);
			Check.Same(sound.m_MusicTracks[2], sound.m_GameMusic.clip, "track 2 on the game music");
			Check.True(sound.m_FadeToGame && !sound.m_FadeToMenu, "fading to the game");
			Run(sound, 1F);
			Check.Near(0F, sound.m_MenuMusic.volume, 0.009F, "the menu music after 1 s");
			Check.Near(0.26F, sound.m_GameMusic.volume, 0.005F, "the game music after 1 s");
			Check.True(sound.m_FadeToGame, "still fading after 1 s");
			Run(sound, 1F);
			Check.True(!sound.m_FadeToGame, "the fade ended within 2 s");
			Check.Equal(0.5F, sound.m_GameMusic.volume, "the game music at the music volume");
			Check.Equal(0F, sound.m_MenuMusic.volume, "the menu music silent");
		}

		// A fade to the menu started while the game music still fades in
		// takes over: it ends, with the menu music at the music volume.
		public IEnumerator TestTheMenuMusicDuringAFadeToTheGame()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Playing();
			sound.PlayTrack(2);
			Run(sound, 0.5F);
			sound.PlayMenuMusic();
			Check.True(sound.m_FadeToMenu && !sound.m_FadeToGame, "only the fade to the menu runs");
			Run(sound, 3F);
			Check.True(!sound.m_FadeToMenu && !sound.m_FadeToGame, "the fade ended");
			Check.Equal(0.5F, sound.m_MenuMusic.volume, "the menu music at the music volume");
			Check.Equal(0F, sound.m_GameMusic.volume, "the game music silent");

			sound.PlayTrack(0);
			Run(sound, 3F);
			Check.True(!sound.m_FadeToGame, "a fade to the game after it ends too");
			Check.Equal(0.5F, sound.m_GameMusic.volume, "the game music at the music volume");
		}

		// The engine runs the step: a second of frames at the fixed 60 a second.
		public IEnumerator TestTheFadeRunsEveryFrame()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Playing();
			sound.enabled = true;
			sound.PlayTrack(1);
			for (int i = 0; i < 60; i++) yield return null;
			Check.Near(0.26F, sound.m_GameMusic.volume, 0.01F, "the game music after 60 frames");
		}

		public IEnumerator TestEffectsGoToTheEffectSource()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Sound;
			CModeController.Instance.m_GameMode = 2;
			sound.PrepareGameSounds(0);
			Check.Equal(CSoundPlayer.ClipCount, sound.m_EffectClips.Length, "the clip table");
			for (int i = 0; i < CSoundPlayer.ClipCount; i++)
				Check.True(sound.m_EffectClips[i] != null, "clip " + (CSoundPlayer.eSounds)i + " loaded");
			Check.Equal(0, sound.m_Sources.Count, "no registered sources");
			sound.PlayEffect(12);
			Check.Equal(12, sound.m_LastEffect, "effect 12");
			sound.PlayEffect(CSoundPlayer.ClipCount);
			Check.Equal(CSoundPlayer.ClipCount, sound.m_LastEffect, "an effect beyond the table is asked for and ignored");
			sound.m_EffectSource.volume = 0.3F;
			sound.RegisterSource(sound.m_ExtraSource3);
			sound.SyncVolumes();
			foreach (AudioSource s in new AudioSource[] { sound.m_ExtraSource0, sound.m_ExtraSource1, sound.m_ExtraSource2, sound.m_ExtraSource3 })
				Check.Near(0.3F, s.volume, 0.0001F, s.name + " follows the effects volume");
			sound.ClearSources();
			sound.m_EffectSource.volume = sound.m_EffectsVolume;
			sound.SyncVolumes();
		}

		// The pause handler pauses and resumes the music of the game mode.
		public IEnumerator TestPauseAndResumeByGameMode()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Sound;
			int[] modes = { 0, 1, 2, 3, 4 };
			AudioSource[] expected = { sound.m_MenuMusic, null, sound.m_GameMusic, sound.m_GameMusic, null };
			for (int i = 0; i < modes.Length; i++)
				Check.Same(expected[i], sound.PausedMusic(modes[i]), "the music paused in mode " + modes[i]);
			foreach (int mode in new int[] { 0, 2 })
			{
				CModeController.Instance.m_GameMode = mode;
				sound.gameObject.SendMessage("OnApplicationPause", true);
				sound.gameObject.SendMessage("OnApplicationPause", false);
			}
		}

		// The first start writes the defaults; the low-detail mode by the
		// device generation. The player runs this as two devices too.
		public IEnumerator TestFirstRunDefaultsByDevice()
		{
			while (!Ready) yield return null;
			CSoundPlayer sound = Sound;
			int generation = (int)iPhoneSettings.generation;
			bool low = generation == 7 || generation == 1 || generation == 4 || generation == 5 || generation == 6;
			Debug.ReportInfo("First-run defaults of device generation " + generation);
			PlayerPrefs.SetIntOrRaise(CGameLiterals.FirstRunKey, 0);
			PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, 7);
			sound.Setup();
			Check.Equal(1, PlayerPrefs.GetInt(CGameLiterals.FirstRunKey), "the first-run flag");
			Check.Equal(low ? 1 : 0, PlayerPrefs.GetInt(CGameLiterals.LowDetailKey), "low-detail mode on generation " + generation);
			Check.Equal(0.5F, PlayerPrefs.GetFloat(CGameLiterals.MusicVolumeKey), "music volume");
			Check.Equal(0.75F, PlayerPrefs.GetFloat(CGameLiterals.EffectsVolumeKey), "effects volume");
			Check.Equal(1.0F, PlayerPrefs.GetFloat(CGameLiterals.RotationSensitivityKey), "rotation sensitivity");
			Check.Equal(0.5F, PlayerPrefs.GetFloat(CGameLiterals.SpareFloatKey), "the further float");
			Check.Equal(0.5F, sound.m_MusicVolume, "the music volume read back");
			Check.Equal(0.75F, sound.m_EffectsVolume, "the effects volume read back");
			Check.Equal(0.75F, sound.m_EffectSource.volume, "the effect source");
			Check.Equal(0.75F, sound.m_ExtraSource2.volume, "an extra source");
			Check.Equal(0.5F, sound.m_MenuMusic.volume, "the menu music");

			PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, 7);
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.EffectsVolumeKey, 0.25F);
			sound.Setup();
			Check.Equal(7, PlayerPrefs.GetInt(CGameLiterals.LowDetailKey), "a later start keeps the entries");
			Check.Equal(0.25F, sound.m_EffectsVolume, "and reads the effects volume");
			PlayerPrefs.SetFloatOrRaise(CGameLiterals.EffectsVolumeKey, 0.75F);
			PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, low ? 1 : 0);
			sound.Setup();
		}
	}
}
