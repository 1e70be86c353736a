using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A text file of the player data.
	public class TextAsset : Object
	{
		public extern string text
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
