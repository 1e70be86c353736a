using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Names the mesh that the game object's mesh renderer draws.
	public sealed class MeshFilter : Component
	{
		// The filter's own copy of its mesh, made on first access (named
		// "... Instance", or after the game object when there is no mesh) and
		// then drawn in place of the shared one.
		public extern Mesh mesh
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// The mesh as referenced, which other filters may share.
		public extern Mesh sharedMesh
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
