using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The skybox a camera's game object draws instead of the scene's.
	public class Skybox : Behaviour
	{
		public extern Material material
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
