using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	public enum WrapMode
	{
		Default = 0,
		Once = 1,
		Loop = 2,
		PingPong = 4,
		ClampForever = 8,
	}

	public sealed class AnimationClip : Object
	{
	}

	public sealed class Animation : Behaviour, IEnumerable
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool IsPlaying(string name);

		// Mode 0 stops the other states of the layer, 1 queues, 4 stops all.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool Play(string animation, int mode);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void Blend(string animation, float targetWeight, float fadeLength);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern bool PlayDefaultAnimation(int mode);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal extern AnimationState GetStateAtIndex(int index);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal extern int GetStateCount();

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Rewind(Animation self);

		public void Rewind()
		{
			INTERNAL_CALL_Rewind(this);
		}

		public bool Play()
		{
			return Play(0);
		}

		public bool Play(int mode)
		{
			return PlayDefaultAnimation(mode);
		}

		public bool Play(string animation)
		{
			return Play(animation, 0);
		}

		public IEnumerator GetEnumerator()
		{
			return new AnimationEnumerator(this);
		}
	}

	internal sealed class AnimationEnumerator : IEnumerator
	{
		private Animation m_Outer;
		private int m_CurrentIndex = -1;

		internal AnimationEnumerator(Animation outer)
		{
			m_Outer = outer;
		}

		public object Current
		{
			get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
		}

		public bool MoveNext()
		{
			int count = m_Outer.GetStateCount();
			m_CurrentIndex++;
			return m_CurrentIndex < count;
		}

		public void Reset()
		{
			m_CurrentIndex = -1;
		}
	}

	// A managed stand-in for a native record, compared by the record's address.
	[StructLayout(LayoutKind.Sequential)]
	public class PointerReference
	{
		internal IntPtr m_Ptr;

		public override bool Equals(object o)
		{
			return this == (o as PointerReference);
		}

		public override int GetHashCode()
		{
			return m_Ptr.ToInt32();
		}

		public static bool operator ==(PointerReference x, PointerReference y)
		{
			object ox = x;
			object oy = y;
			if (ox == null && oy == null) return true;
			if (oy == null) return x.m_Ptr == IntPtr.Zero;
			if (ox == null) return y.m_Ptr == IntPtr.Zero;
			return x.m_Ptr == y.m_Ptr;
		}

		public static bool operator !=(PointerReference x, PointerReference y)
		{
			return !(x == y);
		}
	}

	// Made by the engine, one per native state while both live.
	public sealed class AnimationState : PointerReference
	{
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct Keyframe
	{
		public float time;
		public float value;
		public float inSlope;
		public float outSlope;

		public Keyframe(float time, float value, float inSlope, float outSlope)
		{
			this.time = time;
			this.value = value;
			this.inSlope = inSlope;
			this.outSlope = outSlope;
		}
	}

	// Owns its native curve from the constructor to the finaliser, which
	// hands it to the main thread to be freed.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class AnimationCurve
	{
		internal IntPtr m_Ptr;

		public AnimationCurve(Keyframe[] keys)
		{
			Init(keys);
		}

		public AnimationCurve()
		{
			Init(null);
		}

		~AnimationCurve()
		{
			Cleanup();
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Init(Keyframe[] keys);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Cleanup();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern float Evaluate(float time);

		public Keyframe[] keys
		{
			get { return GetKeys(); }
			set { SetKeys(value); }
		}

		public int AddKey(Keyframe key)
		{
			return AddKey_Internal(key);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern int AddKey(float time, float value);

		private int AddKey_Internal(Keyframe key)
		{
			return INTERNAL_CALL_AddKey_Internal(this, ref key);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);

		public int MoveKey(int index, Keyframe key)
		{
			return INTERNAL_CALL_MoveKey(this, index, ref key);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void RemoveKey(int index);

		public Keyframe this[int index]
		{
			get { return GetKey_Internal(index); }
		}

		public extern int length
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void SetKeys(Keyframe[] keys);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern Keyframe GetKey_Internal(int index);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern Keyframe[] GetKeys();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SmoothTangents(int index, float weight);

		public extern WrapMode preWrapMode
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern WrapMode postWrapMode
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static AnimationCurve LinearRamp(float timeStart, float valueStart, float timeEnd, float valueEnd)
		{
			float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
			Keyframe[] keys = new Keyframe[]
			{
				new Keyframe(timeStart, valueStart, 0.0f, slope),
				new Keyframe(timeEnd, valueEnd, slope, 0.0f),
			};
			return new AnimationCurve(keys);
		}

		public static AnimationCurve SmoothRamp(float timeStart, float valueStart, float timeEnd, float valueEnd)
		{
			Keyframe[] keys = new Keyframe[]
			{
				new Keyframe(timeStart, valueStart, 0.0f, 0.0f),
				new Keyframe(timeEnd, valueEnd, 0.0f, 0.0f),
			};
			return new AnimationCurve(keys);
		}
	}

	// An event an animation calls; handed to a handler that takes it, it
	// reaches the native event only for the duration of the call.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class AnimationEvent
	{
		internal IntPtr m_Ptr;
		internal int m_Source;

		public AnimationEvent()
		{
		}

		~AnimationEvent()
		{
			if (m_Source != 0) Destroy();
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Destroy();
	}
}
