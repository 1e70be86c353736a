using System.Runtime.CompilerServices;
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

	// A property of the same shape as Transform.localPosition's, whose
	// getter calls an empty managed method instead of the internal call.
	public class EmptyPositionShape
	{
		public Vector3 localPosition
		{
			get { Vector3 value; GetLocalPosition(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.NoInlining)]
		void GetLocalPosition(out Vector3 value)
		{
			value = new Vector3();
		}
	}

	public static class InternalCallBench
	{
		// count reads of the local position through its internal call.
		public static float ReadLocalPosition(Transform t, int count)
		{
			float sum = 0;
			for (int i = 0; i < count; ++i)
				sum += t.localPosition.x;
			return sum;
		}

		// count reads of the same-shaped property through an empty managed call.
		public static float ReadEmptyShape(EmptyPositionShape shape, int count)
		{
			float sum = 0;
			for (int i = 0; i < count; ++i)
				sum += shape.localPosition.x;
			return sum;
		}
	}
}
