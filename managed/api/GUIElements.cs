using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The screen elements that a camera's GUI layer draws over its image.
	public class GUIElement : Behaviour
	{
	}

	// A texture shown at a point of the screen.
	public sealed class GUITexture : GUIElement
	{
	}

	// A string shown at a point of the screen.
	public sealed class GUIText : GUIElement
	{
		public GUIText() {}

		public extern string text
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// The text's own copy of its material (made on first use).
		public extern Material material
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}

	// What Graphics.DrawTexture hands to the engine, by reference.
	[StructLayout(LayoutKind.Sequential)]
	internal struct InternalDrawTextureArguments
	{
		public Rect screenRect;
		public Texture texture;
		public Rect sourceRect;
		public int leftBorder;
		public int rightBorder;
		public int topBorder;
		public int bottomBorder;
		public Color32 color;
		public Material mat;
	}

	public sealed partial class Graphics
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void DrawTexture(ref InternalDrawTextureArguments arguments);
	}
}
