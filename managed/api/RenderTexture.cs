using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A texture that cameras and scripts render into. Its surfaces are made
	// when it first becomes the target; from then on it keeps its size,
	// depth and format (a change is reported and refused).
	public class RenderTexture : Texture
	{
		// Format 7: the device's default colour format.
		const int DefaultFormat = 7;

		public RenderTexture(int width, int height, int depth)
		{
			Internal_CreateRenderTexture(this);
			widthPixels = width;
			heightPixels = height;
			this.depth = depth;
			format = (RenderTextureFormat)DefaultFormat;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_CreateRenderTexture(RenderTexture self);

		// A texture of the temporary pool (depth bits: 0 none, up to 16 a
		// sixteen-bit buffer, more a twenty-four-bit one); null when the pool
		// cannot give one. Give it back with ReleaseTemporary.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format);

		public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
		{
			return GetTemporary(width, height, depthBuffer, (RenderTextureFormat)DefaultFormat);
		}

		public static RenderTexture GetTemporary(int width, int height)
		{
			return GetTemporary(width, height, 0, (RenderTextureFormat)DefaultFormat);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void ReleaseTemporary(RenderTexture temp);

		public override int widthPixels
		{
			get { return Internal_GetWidth(this); }
			set { Internal_SetWidth(this, value); }
		}

		public override int heightPixels
		{
			get { return Internal_GetHeight(this); }
			set { Internal_SetHeight(this, value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int Internal_GetWidth(RenderTexture self);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_SetWidth(RenderTexture self, int width);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int Internal_GetHeight(RenderTexture self);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_SetHeight(RenderTexture self, int height);

		// Depth bits, as for GetTemporary.
		public extern int depth
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern bool isPowerOfTwo
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern RenderTextureFormat format
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		// The render target; null is the screen.
		public static extern RenderTexture active
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
