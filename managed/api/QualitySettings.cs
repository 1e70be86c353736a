using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The rendering limits of the current quality level.
	public sealed class QualitySettings
	{
		public static extern int pixelLightCount
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
