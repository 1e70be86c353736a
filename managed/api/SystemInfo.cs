using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public enum RenderTextureFormat
	{
		ARGB32 = 0,
		Depth = 1,
		ARGBHalf = 2,
		RGB565 = 4,
		ARGB4444 = 5,
		ARGB1555 = 6,
		Default = 7,
	}

	// What the graphics device supports.
	public sealed class SystemInfo
	{
		public static extern bool supportsRenderTextures
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// False for a format the device does not know.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern bool SupportsRenderTextureFormat(RenderTextureFormat format);

		public static extern bool supportsImageEffects
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
