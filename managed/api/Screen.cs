using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The screen: its size in pixels, the orientation it shows, and the
	// orientations automatic rotation may turn to.
	public sealed class Screen
	{
		public static extern int width
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public static extern int height
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public static extern iPhoneScreenOrientation orientation
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public static extern bool autorotateToPortrait
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public static extern bool autorotateToPortraitUpsideDown
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public static extern bool autorotateToLandscapeLeft
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public static extern bool autorotateToLandscapeRight
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
