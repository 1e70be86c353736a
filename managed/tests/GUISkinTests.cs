using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The built-in skin as the bundle writer stores it, and the skin's
	// lookups and settings.
	public class GUISkinTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();
		GUISkin copy;

		public void Dispose()
		{
			if (copy != null) KorvoEngine.Object.DestroyImmediate(copy);
			gui.Dispose();
		}

		public void TestTheBuiltinSkinHoldsItsRoleStylesAndOnlyIndexZeroExists()
		{
			GUISkin skin = GUIUtility.LoadBuiltinSkin(0);
			Check.True(skin != null, "skin 0");
			Check.True(GUIUtility.LoadBuiltinSkin(1) == null, "skin 1");
			Check.True(GUIUtility.LoadBuiltinSkin(-7) == null, "skin -7");
			Check.True(GUIUtility.LoadBuiltinSkin(3) == null, "skin 3, past the table");
			Check.True(skin.button.normal.background != null, "the button has its texture");
			Check.Equal(4, skin.button.border.left, "the button's nine-slice border");
			Check.Equal(12f, skin.horizontalScrollbarLeftButton.fixedWidth, "the scrollbar arrows' size");
			string[] names = { "BUTTON", "Box", "textfield", "VerticalScrollbarThumb", "scrollview" };
			foreach (string name in names) Check.True(skin.FindStyle(name) != null, "role " + name + " in any case");
			Check.Same(skin.button, skin.FindStyle("bUtToN"), "the role finds the field's style");
			Check.True(skin.FindStyle("buttonleft") != null, "the row's first segment");
			Check.True(skin.FindStyle("no such style") == null, "a missing name finds nothing");
			GUIStyle error = skin.GetStyle("no such style");
			Check.Same(GUISkin.GetErrorStyle(), error, "a missing name gets the error style");
			Check.Equal(new Color(1, 0, 0, 1), error.normal.textColor, "the error style draws red");
			Check.True(error.stretchHeight, "the error style stretches");
		}

		public void TestACustomStyleTakesARoleNameAndFlashSpeedsReadAsStored()
		{
			copy = (GUISkin)KorvoEngine.Object.Replicate(GUIUtility.LoadBuiltinSkin(0));
			GUIStyle custom = new GUIStyle();
			custom.name = "Toggle";
			GUIStyle[] customs = { custom };
			GUIHarness.SetField(copy, "m_CustomStyles", customs);
			Check.Same(custom, copy.FindStyle("toggle"), "the custom style takes the role");
			Check.True(copy.toggle != custom, "the field keeps the built-in style");
			float[] stored = { -1f, -0.5f, 0f, 1.25f };
			float[] read = { 2f, 2f, 0f, 1.25f };
			for (int i = 0; i < stored.Length; ++i)
			{
				GUIHarness.SetField(copy.settings, "m_CursorFlashSpeed", stored[i]);
				Check.Equal(read[i], copy.settings.cursorFlashSpeed, "flash speed stored as " + stored[i]);
			}
		}
	}
}
