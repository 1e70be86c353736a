using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using KorvoEngine;

namespace KorvoEngineTests
{
	// In-game windows, each event delivered as the GUI manager does: the
	// windows pass first, then the script's own pass, which declares the
	// windows and lays them out or draws them at its end.
	public class GUIWindowTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();
		const int kFirst = 9101, kSecond = 9102;

		public void Dispose()
		{
			gui.Dispose();
		}

		static IDList WindowsList()
		{
			MethodInfo method = typeof(GUIUtility).GetMethod("GetInGameWindowsIDList", BindingFlags.Static | BindingFlags.NonPublic);
			return (IDList)method.Invoke(null, null);
		}

		void Deliver(EventType type, Vector2 mouse, Action body)
		{
			foreach (EventType pass in new EventType[] { EventType.Layout, type })
			{
				Event e = new Event(pass, mouse);
				IDList windows = WindowsList();
				GUIUtility.BeginGUI(e, 0, 0, true, windows);
				GUI.BeginWindows(e, 0, windows, 0);
				GUIUtility.BeginGUI(e, 0, gui.instanceID, true, gui.list);
				body();
				GUIUtility.EndGUI(1, 1, gui.list);
			}
		}

		static int Focused { get { return GUIHarness.Get<int>(typeof(GUI), "focusedWindowID"); } }

		static int DepthOf(int id)
		{
			foreach (GUIWindowRecord record in GUI.WindowsByDepth())
				if (record.windowID == id) return record.windowDepth;
			return int.MinValue;
		}

		public IEnumerator TestAPressFocusesTheFrontWindowUnderItAndRenumbersTheDepths()
		{
			foreach (object step in gui.Open()) yield return step;
			bool declareSecond = true;
			GUIWindowCallback empty = delegate {};
			Action body = delegate {
				GUI.WindowControl(kFirst, new Rect(0, 0, 100, 100), empty, "first");
				if (declareSecond) GUI.WindowControl(kSecond, new Rect(50, 50, 100, 100), empty, "second");
			};
			Deliver(EventType.Repaint, new Vector2(900, 900), body);
			Vector2[] presses = { new Vector2(120, 120), new Vector2(60, 60), new Vector2(10, 10), new Vector2(60, 60), new Vector2(300, 300) };
			int[] focus = { kSecond, kSecond, kFirst, kFirst, -1 };
			int[] firstDepth = { 1, 1, 0, 0, 0 };
			for (int i = 0; i < presses.Length; ++i)
			{
				GUIHarness.pressed = 0;
				Deliver(EventType.MouseDown, presses[i], body);
				Check.Equal(focus[i], Focused, "focus after press " + i);
				Check.Equal(firstDepth[i], DepthOf(kFirst), "first window's depth after press " + i);
				Check.Equal(1 - firstDepth[i], DepthOf(kSecond), "second window's depth after press " + i);
			}
			declareSecond = false;
			Deliver(EventType.Repaint, new Vector2(900, 900), body);
			Check.Equal(int.MinValue, DepthOf(kSecond), "an undeclared window is dropped at the layout");
			Check.Equal(0, DepthOf(kFirst), "the declared one stays");
			// Another owner's windows are kept apart.
			Event other = new Event(EventType.Repaint, new Vector2(900, 900));
			GUIUtility.BeginGUI(other, 0, 0, true, WindowsList());
			GUI.BeginWindows(other, 0, WindowsList(), 4242);
			Check.Equal(0, GUI.WindowsByDepth().Count, "a second owner sees none of the first one's windows");
			GUIUtility.EndGUI(0, 0, WindowsList());
		}

		public IEnumerator TestADragAreaMovesItsWindowAndKeepsOtherControlsState()
		{
			foreach (object step in gui.Open()) yield return step;
			Rect rect = new Rect(0, 0, 100, 100);
			int dragID = 0;
			GUIWindowCallback callback = delegate {
				GUI.WindowDragArea(new Rect(0, 0, 100, 20));
				int next = GUIUtility.AllocateControlID(2);
				if (next != -1) dragID = next - 1;
				for (int i = 0; i < 99; ++i) GUIUtility.AllocateControlID(2);
			};
			bool feedBack = true;
			Rect declared = new Rect();
			Action body = delegate {
				declared = GUI.WindowControl(kFirst, rect, callback, "dragged");
				if (feedBack) rect = declared;
			};
			Deliver(EventType.Repaint, new Vector2(900, 900), body);
			Check.True(dragID != 0, "the window's callback ran");
			GUITextEditState editor = (GUITextEditState)GUIUtility.GetControlState(typeof(GUITextEditState), dragID + 100);
			GUIHarness.pressed = 0;
			Deliver(EventType.MouseDown, new Vector2(10, 10), body);
			Check.True(GUIHarness.pressed != 0, "the drag area takes the press");
			Deliver(EventType.MouseDrag, new Vector2(40, 30), body);
			Check.Equal(new Rect(30, 20, 100, 100), rect, "the window moved by the drag");
			Check.Same(editor, GUIUtility.QueryControlState(typeof(GUITextEditState), dragID + 100),
				"the control 100 ids after the drag area keeps its editor");
			// Without feeding the rectangle back the script gets the moved one once.
			feedBack = false;
			rect = new Rect(0, 0, 100, 100);
			Deliver(EventType.MouseDrag, new Vector2(50, 50), body);
			Check.Equal(new Rect(40, 40, 100, 100), declared, "a drag answers the moved rectangle");
			Deliver(EventType.Repaint, new Vector2(50, 50), body);
			Check.Equal(new Rect(0, 0, 100, 100), declared, "the next declaration takes the script's rectangle");
			Deliver(EventType.MouseUp, new Vector2(50, 50), body);
			Check.Equal(0, GUIHarness.pressed, "the release frees the drag area");
		}

		public IEnumerator TestAFixedSizeWindowLaysItsContentsOutInItsOwnSize()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIStyle stretching = new GUIStyle();
			stretching.stretchWidth = true;
			Rect child = new Rect();
			GUIWindowCallback callback = delegate { child = GUILayoutEngine.GetRect(0, 0, 10, 10, stretching, null); };
			GUIStyle window = null;
			Action body = delegate {
				window = GUI.currentSkin.window;
				GUI.WindowControl(kFirst, new Rect(10, 10, 200, 150), callback, "sized");
			};
			Deliver(EventType.Repaint, new Vector2(900, 900), body);
			Check.Equal(200f - window.padding.left - window.padding.right, child.width, "the content fills the window's width");
			Check.Equal((float)window.padding.left, child.x, "the content starts inside the padding");
		}
	}
}
