using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The base of every component that the cameras draw: whether it draws,
	// its material slots and where it is.
	public class Renderer : Component
	{
		// A disabled renderer leaves the scene at once; an enabled one joins
		// it with the next renderer update of the frame.
		public extern bool enabled
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern bool castShadows
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern bool receiveShadows
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// Reading gives the renderer's own copy of its first material (made
		// once, named "... (Instance)", and stored in slot 0); setting stores
		// the material itself in slot 0, as sharedMaterial does.
		public extern Material material
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// The material of slot 0 as stored; null when there are no slots.
		public extern Material sharedMaterial
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// One element per slot, in slot order; empty slots are null.
		public extern Material[] sharedMaterials
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public Matrix4x4 localToWorldMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

		// The world bounds of the game object's first visible renderer, else
		// of its mesh filter's mesh; a zero box when it has neither.
		public extern Bounds bounds
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
