using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	public enum TouchPhase
	{
		Began = 0,
		Moved = 1,
		Stationary = 2,
		Ended = 3,
		Canceled = 4,
	}

	public enum DeviceOrientation
	{
		Unknown = 0,
		Portrait = 1,
		PortraitUpsideDown = 2,
		LandscapeLeft = 3,
		LandscapeRight = 4,
		FaceUp = 5,
		FaceDown = 6,
	}

	// One finger on the screen in the current frame, as the input layer
	// records it (copied whole).
	[StructLayout(LayoutKind.Sequential)]
	public struct Touch
	{
		private int m_FingerId;
		private Vector2 m_Position;
		private Vector2 m_PositionDelta;
		private float m_TimeDelta;
		private int m_TapCount;
		private TouchPhase m_Phase;

		public int touchId { get { return m_FingerId; } }
		public Vector2 screenPoint { get { return m_Position; } }
		public Vector2 screenDelta { get { return m_PositionDelta; } }
		public TouchPhase touchPhase { get { return m_Phase; } }
	}

	// Keys, buttons and axes of the input manager, the emulated mouse,
	// touches and the accelerometer, as they stand in the current frame.
	public sealed class Input
	{
		static Input() {}

		// An unknown key name raises KorvoException.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool GetKeyString(string name);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool GetKeyUpString(string name);

		// 0 is no key; a code outside 1..529 raises KorvoException.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool GetKeyDownInt(int key);

		public static bool QueryKey(string name) { return GetKeyString(name); }
		public static bool QueryKeyDown(int key) { return GetKeyDownInt(key); }
		public static bool QueryKeyUp(string name) { return GetKeyUpString(name); }

		// Whether any key of any axis of that name is held.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool GetButton(string buttonName);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool GetMouseButton(int button);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool GetMouseButtonDown(int button);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool GetMouseButtonUp(int button);

		// Pixels from the bottom left; z is 0.
		public static extern Vector3 mousePosition
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// The text typed this frame.
		public static extern string inputString
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern string compositionString
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static Vector2 compositionCursorPos
		{
			set { INTERNAL_set_compositionCursorPos(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);

		public static extern Vector3 acceleration
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// An index outside 0..touchCount - 1 raises KorvoException.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern Touch GetTouch(int index);

		public static extern int touchCount
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// Never null: empty without touches.
		public static Touch[] allTouches
		{
			get
			{
				int count = touchCount;
				Touch[] touches = new Touch[count];
				for (int i = 0; i < count; ++i)
					touches[i] = GetTouch(i);
				return touches;
			}
		}

		public static extern bool multiTouchEnabled
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern DeviceOrientation deviceOrientation
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
