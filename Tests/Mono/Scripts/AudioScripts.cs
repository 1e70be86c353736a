using System;
using KorvoEngine;

namespace KorvoTests
{
	// The audio source as scripts use it; each answers what it saw as text.
	public static class AudioChecks
	{
		public static void Play(AudioSource source, int delay)
		{
			source.Play((ulong)delay);
		}

		// source: a wrapper whose engine object is gone.
		public static string PlayOneShotWithoutClip(AudioSource source)
		{
			try
			{
				source.PlayOneShot(null);
				source.PlayOneShot(null, 0.5F);
				return "returned";
			}
			catch (Exception e)
			{
				return e.GetType().Name;
			}
		}

		public static string Volumes(AudioSource source)
		{
			source.volume = 1.5F;
			string text = source.volume.ToString();
			source.volume = -0.2F;
			return text + " " + source.volume;
		}

		public static string SetTheSameClip(AudioSource source)
		{
			AudioClip clip = source.clip;
			source.clip = clip;
			return clip == null ? "no clip" : clip.name;
		}

		public static string PlayOnAGoneSource(AudioSource source)
		{
			try
			{
				source.Play();
				return "returned";
			}
			catch (Exception e)
			{
				return e.GetType().Name;
			}
		}

		public static string FromTheGameObject(GameObject gameObject)
		{
			AudioSource source = gameObject.audio;
			if (source == null) return "null";
			source.pitch = 2F;
			source.Pause();
			source.Stop();
			return "pitch " + source.pitch;
		}
	}
}
