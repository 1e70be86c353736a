using KorvoEngine;

namespace KorvoTests
{
	// The smallest per-frame script: the benchmark's update pass calls it.
	public class Counter : MonoBehaviour
	{
		public int count;
		void Update() { count++; }
	}
}

namespace KorvoTests
{
	public static class TransformBench
	{
		// count reads and writes of the world position, each moving it a little.
		public static float MovePosition(Transform t, int count)
		{
			for (int i = 0; i < count; ++i)
			{
				Vector3 p = t.position;
				p.x += 0.001f;
				t.position = p;
			}
			return t.position.x;
		}
	}
}
