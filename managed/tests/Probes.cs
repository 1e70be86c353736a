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

namespace KorvoEngineTests
{
	// The prefab's script, whose references the clones must remap: into the
	// clone for objects inside the prefab, unchanged for others.
	public class PrefabLink : MonoBehaviour
	{
		public Transform child;
		public GameObject owner;
		public PrefabLink partner;
		public GameObject other;
	}

	// Records every message it hears, with its game object's name, in one
	// log shared by all receivers.
	public class MessageReceiver : MonoBehaviour
	{
		public static string heard = "";

		void Hear(object value)
		{
			heard += (heard.Length > 0 ? " " : "") + gameObject.name + ":" + (value == null ? "null" : value.ToString());
		}

		void Ping()
		{
			heard += (heard.Length > 0 ? " " : "") + gameObject.name + ":ping";
		}
	}

	public class BaseProbe : MonoBehaviour
	{
	}

	public class DerivedProbe : BaseProbe
	{
	}
}

namespace KorvoEngineTests
{
	// Counts the frames it is updated in.
	public class UpdateCounter : MonoBehaviour
	{
		public int updates;

		void Update()
		{
			++updates;
		}
	}
}
