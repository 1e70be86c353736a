using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// Bit n set for layer n; converts implicitly to and from int.
	[StructLayout(LayoutKind.Sequential)]
	public struct LayerMask
	{
		private int m_Mask;

		public int value { get { return m_Mask; } }

		// -1 when no layer has the name.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern int NameToLayer(string layerName);

		public static implicit operator int(LayerMask mask) { return mask.m_Mask; }

		public static implicit operator LayerMask(int intVal)
		{
			LayerMask mask;
			mask.m_Mask = intVal;
			return mask;
		}
	}
}
