using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Owns a particle system's particles and emits them.
	public class ParticleEmitter : Component
	{
		// Switching emission on starts from the emitter's current position.
		public extern bool emit
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
