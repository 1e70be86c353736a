using KorvoEngine;

namespace KorvoEngineTests
{
	// Scripts that the fixture bundle's objects carry for the tests to find.
	public class FindProbe : MonoBehaviour
	{
	}

	public class FindProbeChild : FindProbe
	{
	}

	public class DestroyProbe : MonoBehaviour
	{
	}

	public class TestAsset : ScriptableObject
	{
		public int value = 7;
	}
}
