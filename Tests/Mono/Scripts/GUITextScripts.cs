using System;
using KorvoEngine;

namespace KorvoTests
{
	// A GUIText as scripts reach it: its material twice, its text, and the
	// component getters of game objects and components.
	public static class GUITextProbe
	{
		public static bool MaterialTwice(GUIText text)
		{
			Material first = text.material;
			Material second = text.material;
			return first != null && first == second;
		}

		public static Material Material(GUIText text)
		{
			return text.material;
		}

		// "set" when it worked, the exception's class name otherwise.
		public static string SetText(GUIText text, string value)
		{
			try
			{
				text.text = value;
				return "set";
			}
			catch (Exception e)
			{
				return e.GetType().Name;
			}
		}

		public static bool Getters(GameObject gameObject, Component component)
		{
			GUIText text = gameObject.guiText;
			return text != null && gameObject.guiElement == text && component.guiText == text &&
			       gameObject.guiTexture == null;
		}
	}
}
