using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The scene's "Audio Speaker" carries a source with a clip at volume 0.5.
	public class AudioSourceTests
	{
		static AudioSource Speaker()
		{
			return GameObject.Find("Audio Speaker").audio;
		}

		public void TestVolumeIsClampedToZeroToOne()
		{
			AudioSource source = Speaker();
			try
			{
				source.volume = 1.5F;
				Check.Equal(1F, source.volume, "volume 1.5");
				source.volume = -0.2F;
				Check.Equal(0F, source.volume, "volume -0.2");
			}
			finally
			{
				source.volume = 0.5F;
			}
		}

		public void TestTheSameClipStaysAndAnotherReplacesIt()
		{
			AudioSource source = Speaker();
			AudioClip clip = source.clip;
			Check.True(clip != null, "the stored clip");
			Check.Equal("Speaker Tone", clip.name, "clip name");
			source.Play();
			source.clip = clip;
			Check.Same(clip, source.clip, "the same clip again");
			source.Stop();
			source.clip = null;
			Check.True(source.clip == null, "no clip");
			source.clip = clip;
		}

		// Without a clip the call returns before it looks at the source, even
		// one that is gone; Play on it raises.
		public IEnumerator TestPlayOneShotWithoutAClipOnAGoneSourceReturns()
		{
			GameObject holder = new GameObject("Gone Speaker");
			AudioSource source = (AudioSource)holder.AddComponent(typeof(AudioSource));
			Check.Same(source, holder.audio, "the game object's source");
			KorvoEngine.Object.Destroy(holder);
			yield return null;
			source.PlayOneShot(null);
			source.PlayOneShot(null, 0.5F);
			Check.Throws<NullReferenceException>(delegate { source.Play(); }, "Play on a gone source");
		}

		public void TestAGameObjectWithoutSourceHasNone()
		{
			Check.True(GameObject.Find("Input Probe").audio == null, "no source");
		}
	}
}
