using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Draws a mesh deformed by its bones' transforms.
	public class SkinnedMeshRenderer : Renderer
	{
		// One transform per bind pose of the mesh; a null element is a missing
		// bone, a null array no bones. Setting them does not refresh the bounds.
		public extern Transform[] bones
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// Setting the mesh refreshes the renderer's skin data.
		public extern Mesh sharedMesh
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
