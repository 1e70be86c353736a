using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoTests
{
	public class Probe : MonoBehaviour
	{
	}

	public class ProbeChild : Probe
	{
	}

	public class Unused : MonoBehaviour
	{
	}

	// What scripts see of object identity, destruction and search, as text.
	public static class ObjectChecks
	{
		static string B(bool value) { return value ? "1" : "0"; }

		// Truth, == null, Equals(null), Equals(a string), == other, != other, ToString.
		public static string Equality(Object o, Object other)
		{
			return B(o) + B(o == null) + B(o.Equals(null)) + B(o.Equals("text")) + B(o == other) + B(o != other) +
				" " + o.ToString();
		}

		public static void Destroy(Object o, float delay)
		{
			Object.Destroy(o, delay);
		}

		public static void DestroyNow(Object o)
		{
			Object.DestroyImmediate(o);
		}

		static string Names(Object[] found)
		{
			if (found == null)
				return "null";
			string text = found.GetType().GetElementType().Name + ":";
			foreach (Object o in found)
				text += " " + o.name;
			return text;
		}

		public static string Find()
		{
			Object first = Object.FindFirstObjectOfType(typeof(Unused));
			return Names(Object.FindObjectsOfType(typeof(Probe))) + " | " +
				Names(Object.FindObjectsOfType(typeof(ProbeChild))) + " | " +
				Names(Object.FindObjectsOfType(typeof(GameObject))) + " | " +
				Names(Object.FindObjectsOfType(typeof(string))) + " | " + Names(Object.FindObjectsOfType(null)) + " | " + (first == null ? "none" : first.name);
		}

		// Lookups from a component: by script base class, by engine class, an
		// absent engine class, the typed form and the tag.
		public static string Lookups(Component c)
		{
			Component probe = c.GetComponent(typeof(Probe));
			return (probe == null ? "null" : probe.GetType().Name) + " " +
				B(c.GetComponent(typeof(Transform)) == c.transform) + B(c.transform != null) +
				B(c.GetComponent(typeof(Camera)) == null) + B(c.camera == null) +
				B(c.GetComponentTyped<ProbeChild>() == probe) + B(c.GetComponent(typeof(Unused)) == null) +
				B(c.GetComponent((System.Type)null) == null) + " " + c.tag;
		}

		public static string Detached(Component c)
		{
			string text = B(c.gameObject == null);
			try
			{
				Transform t = c.transform;
				text += " " + B(t == null);
			}
			catch (KorvoException e)
			{
				text += " " + e.Message;
			}
			return text;
		}

		public static Object Clone(Object o)
		{
			return Object.Replicate(o);
		}

		public static Object CloneAt(Object o)
		{
			return Object.ReplicateAt(o, new Vector3(1.0f, 2.0f, 3.0f), new Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
		}

		public static string CloneNull()
		{
			string text = "";
			try
			{
				Object.Replicate(null);
			}
			catch (ArgumentException e)
			{
				text += e.Message.Length;
			}
			try
			{
				Object.ReplicateAt(null, Vector3.zero, Quaternion.identity);
			}
			catch (ArgumentException e)
			{
				text += " " + e.Message.Length;
			}
			return text;
		}

		public static void Hide(Object o, int flags)
		{
			o.hideFlags = flags;
		}
	}
}
