using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The GUI in a drawn frame: a screen-sized window holding a label and a
	// button, read back and compared with the skin textures' own texels.
	public class GUIPictureTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();
		Texture2D frame;

		public void Dispose()
		{
			if (frame != null) KorvoEngine.Object.DestroyImmediate(frame);
			gui.Dispose();
		}

		static Color32 Byte(Color c)
		{
			return new Color32((byte)Math.Round(c.r * 255), (byte)Math.Round(c.g * 255), (byte)Math.Round(c.b * 255), 255);
		}

		void PixelIs(Color expected, int guiX, int guiY, string what)
		{
			// Frames read back from the bottom row; the GUI counts from the top.
			Color32 want = Byte(expected), got = Byte(frame.GetPixel(guiX, frame.height - 1 - guiY));
			bool near = Math.Abs(want.r - got.r) <= 2 && Math.Abs(want.g - got.g) <= 2 && Math.Abs(want.b - got.b) <= 2;
			Check.True(near, what + " at (" + guiX + ", " + guiY + "): expected " + want + " but was " + got);
		}

		public IEnumerator TestAWindowAndItsButtonShowTheirSkinTexturesNineSliced()
		{
			foreach (object step in gui.Open()) yield return step;
			int w = Screen.width, h = Screen.height;
			Rect button = new Rect(85, 420, 150, 50);
			gui.probe.body = delegate {
				GUI.WindowControl(9201, new Rect(0, 0, w, h), delegate {
					GUI.LabelControl(new Rect(10, 30, 200, 20), "A label");
					GUI.ButtonControl(button, "");
				}, "");
			};
			yield return new WaitForEndOfFrame();
			yield return new WaitForEndOfFrame();
			frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			gui.probe.body = null;

			// Each skin texture is 16 x 16 with a 4-pixel border: a texel of
			// the border and one of the middle give the colours; the GUI's
			// tints are white, so a drawn pixel is the texel itself.
			GUISkin skin = GUIUtility.LoadBuiltinSkin(0);
			Texture2D window = skin.window.normal.background, face = skin.button.normal.background;
			Check.Equal(4, skin.button.border.left, "the button's border");
			Color windowEdge = window.GetPixel(1, 8), windowMiddle = window.GetPixel(8, 8);
			Color buttonEdge = face.GetPixel(1, 8), buttonMiddle = face.GetPixel(8, 8);
			Check.True(!windowEdge.Equals(windowMiddle) && !buttonEdge.Equals(buttonMiddle), "the textures have distinct borders");
			int left = (int)button.x, top = (int)button.y, right = (int)button.xMax - 1, bottom = (int)button.yMax - 1;
			PixelIs(windowEdge, 1, h / 2, "the window's left border");
			PixelIs(windowEdge, w - 2, h / 2, "the window's right border");
			PixelIs(windowMiddle, 40, 300, "the window's middle");
			PixelIs(windowMiddle, left - 3, top + 25, "just left of the button");
			PixelIs(buttonEdge, left + 1, top + 25, "the button's left border");
			PixelIs(buttonEdge, right - 1, top + 25, "the button's right border");
			PixelIs(buttonEdge, left + 75, top + 1, "the button's top border");
			PixelIs(buttonEdge, left + 75, bottom - 1, "the button's bottom border");
			// The middle texels stretch over 142 x 42 pixels, about 18 x 5 a
			// texel: 30 and 20 pixels in, filtering reaches no border texel.
			PixelIs(buttonMiddle, left + 30, top + 20, "inside the button");
			PixelIs(buttonMiddle, right - 30, bottom - 20, "inside the button, lower right");
			PixelIs(windowMiddle, left + 75, top - 3, "just above the button");
		}

		static IDList WindowsList()
		{
			return (IDList)typeof(GUIUtility).GetMethod("GetInGameWindowsIDList",
				System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).Invoke(null, null);
		}

		// One event as the GUI manager delivers it: the windows pass, then
		// the script's own pass that declares the window.
		void Deliver(EventType type, Vector2 mouse, Action body)
		{
			foreach (EventType pass in new EventType[] { EventType.Layout, type })
			{
				Event e = new Event(pass, mouse);
				GUIUtility.BeginGUI(e, 0, 0, true, WindowsList());
				GUI.BeginWindows(e, 0, WindowsList(), 0);
				GUIUtility.BeginGUI(e, 0, gui.instanceID, true, gui.list);
				body();
				GUIUtility.EndGUI(1, 1, gui.list);
			}
		}

		Color FrameAt(int guiX, int guiY) { return frame.GetPixel(guiX, frame.height - 1 - guiY); }

		public IEnumerator TestADraggedWindowIsDrawnWhereTheDragTookIt()
		{
			foreach (object step in gui.Open()) yield return step;
			int w = Screen.width, h = Screen.height;
			Rect rect = new Rect(20, 40, 200, 300);
			Action body = delegate {
				rect = GUI.WindowControl(9202, rect, delegate { GUI.WindowDragArea(new Rect(0, 0, 200, 20)); }, "");
			};
			gui.probe.body = body;
			yield return new WaitForEndOfFrame();
			frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			Color edge = GUIUtility.LoadBuiltinSkin(0).window.normal.background.GetPixel(1, 8);
			PixelIs(edge, 21, 190, "the window's left border before the drag");
			GUIHarness.pressed = 0;
			Deliver(EventType.MouseDown, new Vector2(30, 45), body);
			Deliver(EventType.MouseDrag, new Vector2(60, 95), body);
			Deliver(EventType.MouseUp, new Vector2(60, 95), body);
			Check.Equal(new Rect(50, 90, 200, 300), rect, "the script's rectangle after the drag");
			yield return new WaitForEndOfFrame();
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			gui.probe.body = null;
			// The press focused the window: it draws its "on" look.
			Color focusedEdge = GUIUtility.LoadBuiltinSkin(0).window.onNormal.background.GetPixel(1, 8);
			PixelIs(focusedEdge, 51, 240, "the left border moved by the drag");
			PixelIs(focusedEdge, 248, 240, "the right border moved by the drag");
			Color32 before = Byte(FrameAt(21, 240));
			Color32 border = Byte(focusedEdge);
			Check.True(before.r != border.r || before.g != border.g || before.b != border.b,
				"the old left border is gone: " + before);
		}
	}
}
