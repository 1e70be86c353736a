using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The engine's shared script generator, seeded from the clock at start-up.
	public static class Random
	{
		// Between max and min, both ends reachable.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern float Range(float min, float max);

		// [min, max) when min < max, [max + 1, min] when max < min, min when equal.
		public static int Range(int min, int max) { return RandomRangeInt(min, max); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern int RandomRangeInt(int min, int max);

		// [0, 1], both ends reachable.
		public static extern float value
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern Vector3 insideUnitSphere
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
