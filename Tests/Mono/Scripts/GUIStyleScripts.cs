using System;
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

		public static string Defaults(GUIStyle style)
		{
			return style.name + "|" + style.stretchWidth + "|" + style.stretchHeight + "|" + style.imagePosition + "|" +
				GUIStyle.showKeyboardFocus + "|" + (GUIStyle.none != null);
		}
	}
}
