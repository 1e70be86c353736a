using System;
using System.Reflection;
using KorvoEngine;

namespace KorvoTests
{
	// GUI styles as scripts change them; the native cache is read back by
	// the test.
	public static class GUIStyleProbe
	{
		public static GUIStyle NewStyle()
		{
			return new GUIStyle();
		}

		public static void SetHoverColor(GUIStyle style)
		{
			style.hover.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
		}

		// target.normal takes source.normal's values; later changes to the
		// source stay there.
		public static void AssignNormal(GUIStyle target, GUIStyle source)
		{
			source.normal.textColor = new Color(1, 0, 0, 1);
			target.normal = source.normal;
			source.normal.textColor = new Color(0, 1, 0, 1);
		}

		public static void SetInsets(GUIStyle style)
		{
			style.padding.left = 3;
			style.border.bottom = 4;
			RectInsets overflow = new RectInsets();
			overflow.right = 5;
			style.overflow = overflow;
			overflow.top = 6;
			style.contentOffset = new Vector2(7, 8);
		}

		public static GUIStyle Copy(GUIStyle style)
		{
			return new GUIStyle(style);
		}

		// Measurements of a default style in the given default font, through
		// the internal calls the managed GUI's measuring methods make.
		public static string Measure(Font font, string text)
		{
			GUIStyle.SetDefaultFont(font);
			GUIStyle style = new GUIStyle();
			Type t = typeof(GUIStyle);
			BindingFlags statics = BindingFlags.Static | BindingFlags.NonPublic;
			IntPtr cache = (IntPtr)t.GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(style);
			object[] size = { cache, text, null, null };
			t.GetMethod("Internal_CalcSize", statics).Invoke(null, size);
			float height = (float)t.GetMethod("Internal_CalcHeight", statics).Invoke(null, new object[] { cache, text, null, 1000f });
			object[] widths = { cache, text, null, 0f, 0f };
			t.GetMethod("Internal_CalcMinMaxWidth", statics).Invoke(null, widths);
			object[] cursor = { cache, new Rect(0, 0, 100, 20), text, null, 2, null };
			t.GetMethod("INTERNAL_CALL_Internal_GetCursorPixelPosition", statics).Invoke(null, cursor);
			object[] index = { cache, new Rect(0, 0, 100, 20), text, null, new Vector2(21, 5) };
			int found = (int)t.GetMethod("INTERNAL_CALL_Internal_GetCursorStringIndex", statics).Invoke(null, index);
			style.Draw(new Rect(0, 0, 10, 10), false, false, false, false);  // no background: draws nothing
			Vector2 s = (Vector2)size[3];
			return style.lineHeight + " " + s.x + "," + s.y + " " + height + " " + widths[3] + "," + widths[4] + " " +
				((Vector2)cursor[5]).x + " " + found;
		}

		public static string Defaults(GUIStyle style)
		{
			return style.name + "|" + style.stretchWidth + "|" + style.stretchHeight + "|" + style.imagePosition + "|" +
				GUIStyle.showKeyboardFocus + "|" + (GUIStyle.none != null);
		}
	}
}
