using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoTests
{
	// What scripts see of a transform and its hierarchy, as text.
	public static class TransformChecks
	{
		static string V(Vector3 v)
		{
			return string.Format("({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
		}

		static string Name(Transform t)
		{
			return t == null ? "null" : t.name;
		}

		public static void LookAt(Transform t, float x, float y, float z)
		{
			t.LookAt(new Vector3(x, y, z));
		}

		// Children by index, out of range on both sides, by path and by enumeration.
		public static string Children(Transform t)
		{
			string text = t.childCount + " " + t.GetChildCount() + " " + Name(t.GetChild(0));
			foreach (int index in new int[] { -1, t.childCount })
			{
				try
				{
					text += " " + Name(t.GetChild(index));
				}
				catch (KorvoException e)
				{
					text += " [" + e.Message + "]";
				}
			}
			text += " " + Name(t.Find("C/G")) + " " + Name(t.Find("G")) + " " + Name(t.FindChildNamed("C")) + " |";
			foreach (Transform child in t)
				text += " " + child.name;
			return text;
		}

		// root, parent and IsChildOf, with a null parent to test.
		public static string Hierarchy(Transform t, Transform other)
		{
			string text = Name(t.root) + " " + Name(t.parent) + " " + (t.IsChildOf(t) ? 1 : 0) + (t.IsChildOf(other) ? 1 : 0);
			try
			{
				t.IsChildOf(null);
			}
			catch (NullReferenceException)
			{
				text += " null-parent";
			}
			return text;
		}

		public static void SetParent(Transform t, Transform parent)
		{
			t.parent = parent;
		}

		public static void Detach(Transform t)
		{
			t.DetachChildren();
		}

		public static string Read(Transform t)
		{
			return V(t.position) + " " + V(t.localPosition) + " " + V(t.lossyScale) + " " + V(t.TransformPoint(1, 0, 0)) +
				" " + V(t.InverseTransformPoint(t.position)) + " " + V(t.forwardAxis);
		}

		public static void Write(Transform t)
		{
			t.localScale = new Vector3(2.0f, 2.0f, 2.0f);
			t.localPosition = new Vector3(1.0f, 0.0f, 0.0f);
			t.localEulerAngles = new Vector3(0.0f, 90.0f, 0.0f);
		}

		// A gone relative transform moves along the world axes.
		public static void MoveRelative(Transform t, Transform relativeTo)
		{
			t.MoveBy(new Vector3(0.0f, 0.0f, 1.0f), relativeTo);
		}

		public static string OnGone(Transform t)
		{
			try
			{
				Vector3 p = t.position;
				return V(p);
			}
			catch (NullReferenceException)
			{
				return "null-this";
			}
		}
	}
}
