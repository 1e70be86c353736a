using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Encoded audio that sources play.
	public sealed class AudioClip : Object
	{
	}

	// Plays its clip at its game object's position; PlayOneShot plays a clip
	// beside it on a channel of its own.
	public sealed class AudioSource : Behaviour
	{
		// Clamped to 0..1.
		public extern float volume
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern float pitch
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// Another clip stops the source; the same one changes nothing.
		public extern AudioClip clip
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// The delay counts samples at 44100 Hz, whatever the output's rate.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void Play(ulong delay);

		public void Play()
		{
			Play(0);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void PlayOneShot(AudioClip clip, float volumeScale);

		public void PlayOneShot(AudioClip clip)
		{
			PlayOneShot(clip, 1.0f);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Stop(AudioSource self);

		public void Stop()
		{
			INTERNAL_CALL_Stop(this);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Pause(AudioSource self);

		public void Pause()
		{
			INTERNAL_CALL_Pause(this);
		}
	}

	public sealed partial class GameObject
	{
		public extern AudioSource audio
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
