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
