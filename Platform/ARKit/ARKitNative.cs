using System;
using System.Runtime.InteropServices;

// The AR kit's native entries (the player exports them) and the records they
// fill, laid out as the kit writes them.
public static class ARKitNative
{
	[StructLayout(LayoutKind.Sequential)]
	public struct TrackableData
	{
		public int id;
		public int status;
		public float px, py, pz;
		public float qx, qy, qz, qw;
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct ImageHeader
	{
		public int width, height, stride, bufferWidth, bufferHeight, format, reallocate, updated;
		public IntPtr data;
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct VideoMode
	{
		public int width, height;
		public float frameRate;
	}

	[DllImport("__Internal")] public static extern int cameraDeviceSetFlashTorchMode(int on);
	[DllImport("__Internal")] public static extern int cameraDeviceGetNumVideoModes();
	[DllImport("__Internal")] public static extern void cameraDeviceGetVideoMode(int index, ref VideoMode videoMode);
	[DllImport("__Internal")] public static extern int cameraDeviceStartAutoFocus();
	[DllImport("__Internal")] public static extern int cameraDeviceStopAutoFocus();
	[DllImport("__Internal")] public static extern int cameraDeviceSetAutoFocusMode(int mode);
	[DllImport("__Internal")] public static extern int cameraDeviceInitCamera();
	[DllImport("__Internal")] public static extern int cameraDeviceDeinitCamera();
	[DllImport("__Internal")] public static extern int cameraDeviceStartCamera();
	[DllImport("__Internal")] public static extern int cameraDeviceStopCamera();
	[DllImport("__Internal")] public static extern int getInitErrorCode();
	[DllImport("__Internal")] public static extern int startTracker();
	[DllImport("__Internal")] public static extern int stopTracker();
	[DllImport("__Internal")] public static extern int getNumTrackables();
	[DllImport("__Internal")] public static extern int trackableGetId(string trackableName);
	[DllImport("__Internal")]
	public static extern void updateQCAR([In, Out] ImageHeader[] imageHeaders, int imageHeaderCount,
		[In, Out] TrackableData[] trackables, int bindVideoBackground, int screenOrientation);
}
