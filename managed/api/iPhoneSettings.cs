using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public enum iPhoneScreenOrientation
	{
		Unknown = 0,
		Portrait = 1,
		PortraitUpsideDown = 2,
		LandscapeLeft = 3,
		LandscapeRight = 4,
		AutoRotation = 5,
	}

	public enum iPhoneNetworkReachability
	{
		NotReachable = 0,
		ReachableViaCarrierDataNetwork = 1,
		ReachableViaWiFiNetwork = 2,
	}

	public enum iPhoneGeneration
	{
		Unknown = 0,
		iPhone = 1,
		iPhone3G = 2,
		iPhone3GS = 3,
		iPodTouch1Gen = 4,
		iPodTouch2Gen = 5,
		iPodTouch3Gen = 6,
		iPad1Gen = 7,
		iPhone4 = 8,
		iPodTouch4Gen = 9,
		iPad2Gen = 10,
	}

	// The device's facts and the screen's dimming and orientation.
	public sealed class iPhoneSettings
	{
		// Setting it asks the application to turn the screen.
		public static extern iPhoneScreenOrientation screenOrientation
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// False keeps the screen lit while the game runs.
		public static extern bool screenCanDarken
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern string model
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern iPhoneNetworkReachability internetReachability
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern iPhoneGeneration generation
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
