using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Drawing outside the cameras' render loop: full-screen blits from one
	// texture into a render texture (null: the screen) through a material,
	// and meshes drawn at once with the pass last set by Material.SetPass.
	public sealed partial class Graphics
	{
		// All passes of the material; all submeshes of the mesh.
		const int AllPasses = -1;
		const int AllSubmeshes = -1;

		public static void DrawMeshImmediate(Mesh mesh, Matrix4x4 matrix)
		{
			DrawMeshImmediate(mesh, matrix, AllSubmeshes);
		}

		public static void DrawMeshImmediate(Mesh mesh, Matrix4x4 matrix, int submeshIndex)
		{
			INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, submeshIndex);
		}

		// A copy through the built-in copy shader.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Blit(Texture source, RenderTexture dest);

		public static void Blit(Texture source, RenderTexture dest, Material mat)
		{
			Blit(source, dest, mat, AllPasses);
		}

		public static void Blit(Texture source, RenderTexture dest, Material mat, int pass)
		{
			Internal_BlitMaterial(source, dest, mat, pass);
		}

		// Each pass samples the source once per offset (in texels of the
		// source); raises ArgumentException for no offsets.
		public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets)
		{
			Internal_BlitMultiTap(source, dest, mat, offsets);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix, int submeshIndex);
	}
}
