using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Immediate-mode drawing on the graphics device: primitives vertex by
	// vertex with the material pass last set, and the device's matrices,
	// which PushMatrix and PopMatrix save and restore.
	public sealed class GL
	{
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Vertex3(float x, float y, float z);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void TexCoord2(float x, float y);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void MultiTexCoord2(int unit, float x, float y);

		// Mode: 4 triangles, 5 triangle strip, 7 quads, 1 lines; any other raises.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Begin(int mode);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void End();

		// Projection over 0..1 in x and y, identity view.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void LoadOrtho();

		public static void Viewport(Rect pixelRect) { INTERNAL_CALL_Viewport(ref pixelRect); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Viewport(ref Rect pixelRect);

		public static void LoadProjectionMatrix(Matrix4x4 mat) { INTERNAL_CALL_LoadProjectionMatrix(ref mat); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_LoadProjectionMatrix(ref Matrix4x4 mat);

		// The view matrix becomes the identity.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void LoadIdentity();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void PushMatrix();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void PopMatrix();

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void SetRevertBackfacing(bool revertBackFaces);

		public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor)
		{
			INTERNAL_CALL_Clear(clearDepth, clearColor, ref backgroundColor);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Clear(bool clearDepth, bool clearColor, ref Color backgroundColor);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void ClearWithSkybox(bool clearDepth, Camera camera);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void InvalidateState();
	}
}
