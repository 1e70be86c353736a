using System;
using System.Reflection;
using KorvoEngine;

namespace KorvoTests
{
	// The clip stack as the managed GUI drives it, over a managed event the
	// test made from a native record. GUIClip is internal to the engine
	// assembly: the probe reaches it by reflection.
	public static class GUIClipProbe
	{
		static object Call(string name, Type[] types, params object[] args)
		{
			Type clip = typeof(GUIStyle).Assembly.GetType("KorvoEngine.GUIClip");
			MethodInfo method = clip.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic, null, types, null);
			return method.Invoke(null, args);
		}

		// What a script reads of an event the engine made.
		public static string Read(Event e)
		{
			return (int)e.rawType + " " + e.pointerPosition.x + "," + e.pointerPosition.y + " " + e.pointerDelta.x + "," +
				e.pointerDelta.y + " " + (int)e.modifierKeys + " " + (int)e.typedCharacter + " " + (int)e.pressedKey;
		}

		public static string Walk(Event e)
		{
			Type[] eventOnly = new Type[] { typeof(Event) };
			Call("Begin", eventOnly, e);
			Call("Push", new Type[] { typeof(Event), typeof(Rect), typeof(Vector2), typeof(Vector2), typeof(bool) },
				e, new Rect(10, 5, 100, 50), new Vector2(-2, 0), new Vector2(0, 0), false);
			bool enabled = (bool)typeof(GUIStyle).Assembly.GetType("KorvoEngine.GUIClip")
				.GetProperty("enabled", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
			Vector2 clipped = (Vector2)Call("Clip", new Type[] { typeof(Vector2) }, new Vector2(25, 15));
			Vector2 unclipped = (Vector2)Call("Unclip", new Type[] { typeof(Vector2) }, new Vector2(0, 0));
			Rect rect = (Rect)Call("Unclip", new Type[] { typeof(Rect) }, new Rect(1, 1, 3, 4));
			Call("Pop", eventOnly, e);
			Call("SetMatrix", new Type[] { typeof(Event), typeof(Matrix4x4) }, e, Matrix4x4.ScaleMatrix(new Vector3(2, 2, 1)));
			Matrix4x4 m = (Matrix4x4)Call("GetMatrix", new Type[0]);
			Vector2 absolute = (Vector2)Call("GetAbsoluteMousePosition", new Type[0]);
			Call("End", new Type[] { typeof(int) }, 7);
			return enabled + " " + clipped.x + "," + clipped.y + " " + unclipped.x + " " + rect.x + "," + rect.y + " " +
				m.m00 + " " + absolute.x;
		}
	}
}
