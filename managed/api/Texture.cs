using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public enum FilterMode
	{
		Point = 0,
		Bilinear = 1,
		Trilinear = 2
	}

	public enum TextureWrapMode
	{
		Repeat = 0,
		Clamp = 1
	}

	// The pixel formats a texture can hold.
	public enum TextureFormat
	{
		Alpha8 = 1,
		ARGB4444 = 2,
		RGB24 = 3,
		RGBA32 = 4,
		ARGB32 = 5,
		RGB565 = 7,
		DXT1 = 10,
		DXT5 = 12,
		PVRTC_RGB2 = 30,
		PVRTC_RGBA2 = 31,
		PVRTC_RGB4 = 32,
		PVRTC_RGBA4 = 33,
		ETC_RGB4 = 34
	}

	// What every texture shares: its size and its sampling settings.
	public partial class Texture : Object
	{
		// Only a render texture's size can be set.
		public virtual int widthPixels
		{
			get { return Internal_GetWidth(this); }
			set { throw new Exception(SizeMessage); }
		}

		public virtual int heightPixels
		{
			get { return Internal_GetHeight(this); }
			set { throw new Exception(SizeMessage); }
		}

		public int width { get { return widthPixels; } }
		public int height { get { return heightPixels; } }

		const string SizeMessage = "The size can be set only on a render texture.";

		public extern FilterMode filterMode
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern int anisoLevel
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern TextureWrapMode wrapMode
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public Vector2 texelExtent
		{
			get { Vector2 size; Internal_GetTexelSize(this, out size); return size; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int Internal_GetWidth(Texture texture);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int Internal_GetHeight(Texture texture);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_GetTexelSize(Texture texture, out Vector2 size);
	}

	// A texture with its own pixels, readable and writable by scripts while
	// it is readable.
	public sealed class Texture2D : Texture
	{
		public Texture2D(int width, int height) { Internal_Create(this, width, height, TextureFormat.ARGB32, true); }

		public Texture2D(int width, int height, TextureFormat format, bool mipmap)
		{
			Internal_Create(this, width, height, format, mipmap);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_Create(Texture2D self, int width, int height, TextureFormat format, bool mipmap);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Color GetPixel(int x, int y);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Color GetPixelBilinear(float u, float v);

		public void SetPixel(int x, int y, Color color) { INTERNAL_CALL_SetPixel(this, x, y, ref color); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);

		public void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps)
		{
			INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, recalculateMipMaps);
		}

		public void ReadPixels(Rect source, int destX, int destY) { ReadPixels(source, destX, destY, true); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY,
		                                                    bool recalculateMipMaps);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

		public void Apply(bool updateMipmaps) { Apply(updateMipmaps, false); }
		public void Apply() { Apply(true, false); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern byte[] EncodeToPNG();
	}
}
