using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// What a coroutine yields to wait.
	[StructLayout(LayoutKind.Sequential)]
	public class YieldInstruction
	{
	}

	// The field-less member of the yield family.
	public class YieldRequest
	{
	}

	// The engine reads the seconds from the first field.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class WaitForSeconds : YieldInstruction
	{
		internal float m_Seconds;

		public WaitForSeconds(float seconds)
		{
			m_Seconds = seconds;
		}
	}

	public sealed class WaitForFixedUpdate : YieldInstruction
	{
	}

	public sealed class WaitForEndOfFrame : YieldInstruction
	{
	}
}
