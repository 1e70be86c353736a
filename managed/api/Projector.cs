using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Projects its material onto the geometry in front of it (a slide
	// projector, a blob shadow). Scripts set its planes, projection and
	// ignored layers; a new material takes the render queue it brings when
	// the projector is next enabled.
	public class Projector : Behaviour
	{
		public extern float nearClipPlane
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern float farClipPlane
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern bool orthographic
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public bool orthographicMode
		{
			set { orthographic = value; }
		}

		// Half the height of the orthographic box.
		public extern float orthographicSize
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public float orthographicHalfSize
		{
			set { orthographicSize = value; }
		}

		// Layers whose renderers receive no projection.
		public extern int ignoreLayers
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern Material material
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
