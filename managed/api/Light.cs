using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A light of the scene; scripts reach its range.
	public class Light : Behaviour
	{
		public extern float range
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
