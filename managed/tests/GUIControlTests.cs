using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Control ids, the per-pass state and the basic controls, each pass one
	// event given to the managed GUI over a fresh id list.
	public class GUIControlTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();

		public void Dispose() { gui.Dispose(); }

		static readonly Vector2 kOutside = new Vector2(500, 500);

		int[] Ids(EventType type, int[] hints)
		{
			int[] ids = new int[hints.Length];
			gui.Pass(type, kOutside, delegate {
				for (int i = 0; i < hints.Length; ++i) ids[i] = GUIUtility.AllocateControlID(hints[i], 0);
			});
			return ids;
		}

		public IEnumerator TestControlIdsSettleAfterOnePass()
		{
			foreach (object step in gui.Open()) yield return step;
			int[] first = Ids(EventType.Repaint, new int[] { 0, 0, 0 });
			int[] again = Ids(EventType.MouseDown, new int[] { 0, 0, 0 });
			for (int i = 0; i < 3; ++i) Check.Equal(first[i], again[i], "same order, same id " + i);
			// A hint-5 control before the others: it and every later request of
			// that pass get new ids, which the next pass finds again.
			int[] inserted = Ids(EventType.Repaint, new int[] { 5, 0, 0 });
			for (int i = 0; i < 3; ++i) Check.True(Array.IndexOf(first, inserted[i]) < 0, "new id " + i + " after the insertion");
			int[] settled = Ids(EventType.Repaint, new int[] { 5, 0, 0 });
			for (int i = 0; i < 3; ++i) Check.Equal(inserted[i], settled[i], "settled id " + i);
		}

		public IEnumerator TestALeftOutControlKeepsTheOthersIdsAndUsedAnswersMinusOne()
		{
			foreach (object step in gui.Open()) yield return step;
			int[] all = Ids(EventType.Repaint, new int[] { 1, 2, 3 });
			int[] two = Ids(EventType.Repaint, new int[] { 2, 3 });
			Check.Equal(all[1], two[0], "second control");
			Check.Equal(all[2], two[1], "third control");
			int[] used = Ids(EventType.Used, new int[] { 1, 2 });
			Check.Equal(-1, used[0], "id during Used");
			Check.Equal(-1, used[1], "second id during Used");
		}

		// What a control answers for an event at a point, and where the
		// pressed control ends up.
		struct Step
		{
			public EventType type;
			public Vector2 mouse;
			public bool result;
			public bool used;
			public bool hot;
			public Step(EventType type, float x, float y, bool result, bool used, bool hot)
			{
				this.type = type;
				mouse = new Vector2(x, y);
				this.result = result;
				this.used = used;
				this.hot = hot;
			}
		}

		delegate bool Control(Rect r);

		void RunSteps(string what, Control control, Step[] steps, bool enabled)
		{
			Rect r = new Rect(10, 10, 100, 40);
			GUIHarness.pressed = 0;
			for (int i = 0; i < steps.Length; ++i)
			{
				Step step = steps[i];
				bool result = false;
				Event e = gui.Pass(step.type, step.mouse, delegate {
					GUI.controlsEnabled = enabled;
					result = control(r);
				});
				string at = what + " step " + i + " (" + step.type + ")";
				Check.Equal(step.result, result, at + ": result");
				Check.Equal(step.used, e.rawType == EventType.Used, at + ": event used");
				Check.Equal(step.hot, GUIHarness.pressed != 0, at + ": pressed control held");
			}
		}

		public IEnumerator TestButtonsAndTogglesFollowPressDragAndRelease()
		{
			foreach (object step in gui.Open()) yield return step;
			bool toggle = false;
			Control button = delegate (Rect r) { return GUI.ButtonControl(r, "b"); };
			Control hold = delegate (Rect r) { return GUI.HoldButtonControl(r, "h"); };
			Control flip = delegate (Rect r) { bool next = GUI.ToggleControl(r, toggle, "t"); bool changed = next != toggle; toggle = next; return changed; };
			Step[] clickInside = {
				new Step(EventType.MouseDown, 20, 20, false, true, true),
				new Step(EventType.MouseDrag, 200, 20, false, true, true),
				new Step(EventType.MouseUp, 20, 20, true, true, false),
			};
			Step[] releaseOutside = {
				new Step(EventType.MouseDown, 20, 20, false, true, true),
				new Step(EventType.MouseUp, 200, 20, false, true, false),
			};
			Step[] pressOutside = {
				new Step(EventType.MouseDown, 200, 20, false, false, false),
				new Step(EventType.MouseDrag, 20, 20, false, false, false),
				new Step(EventType.MouseUp, 20, 20, false, false, false),
			};
			Step[] disabled = {
				new Step(EventType.MouseDown, 20, 20, false, false, false),
				new Step(EventType.MouseUp, 20, 20, false, false, false),
			};
			RunSteps("button click", button, clickInside, true);
			RunSteps("button release outside", button, releaseOutside, true);
			RunSteps("button press outside", button, pressOutside, true);
			RunSteps("button disabled", button, disabled, false);
			RunSteps("toggle click", flip, clickInside, true);
			Check.True(toggle, "the toggle flipped once");
			RunSteps("toggle release outside", flip, releaseOutside, true);
			RunSteps("toggle disabled", flip, disabled, false);
			Check.True(toggle, "the toggle stayed");
			// A hold button: true on repaints while held inside and on the release inside.
			Step[] holding = {
				new Step(EventType.MouseDown, 20, 20, false, true, true),
				new Step(EventType.Repaint, 20, 20, true, false, true),
				new Step(EventType.MouseDrag, 20, 25, false, false, true),
				new Step(EventType.Repaint, 200, 20, false, false, true),
				new Step(EventType.MouseUp, 20, 20, true, true, false),
			};
			RunSteps("hold button", hold, holding, true);
			RunSteps("hold button disabled", hold, disabled, false);
		}

		public IEnumerator TestAPassStartsFromTheSkinWhiteTintsAndNoChange()
		{
			foreach (object step in gui.Open()) yield return step;
			GUISkin builtin = null;
			gui.Pass(EventType.Repaint, kOutside, delegate {
				builtin = GUI.currentSkin;
				GUI.tintColor = new Color(1, 0, 0, 1);
				GUI.controlsEnabled = false;
				GUI.valueChanged = true;
				GUI.hoverTipText = "tip";
				GUI.currentSkin = (GUISkin)KorvoEngine.Object.Replicate(builtin);
			});
			Check.True(builtin != null, "the built-in skin is the pass's skin");
			gui.Pass(EventType.Repaint, kOutside, delegate {
				Check.Same(builtin, GUI.currentSkin, "skin");
				Check.Equal(new Color(1, 1, 1, 1), GUI.tintColor, "tint");
				Check.True(GUI.controlsEnabled, "enabled");
				Check.True(!GUI.valueChanged, "changed flag");
				Check.Equal("", GUI.hoverTipText, "tip");
				GUI.currentSkin = null;
				Check.Same(builtin, GUI.currentSkin, "null selects the pass's skin");
			});
			Check.Throws<ArgumentException>(delegate { GUI.ButtonControl(new Rect(0, 0, 1, 1), "x"); }, "a control outside a pass");
		}

		public IEnumerator TestTabAndBackTabWrapWithFocusNotifications()
		{
			foreach (object step in gui.Open()) yield return step;
			int[] ids = new int[3];
			Action three = delegate {
				for (int i = 0; i < 3; ++i) ids[i] = GUIUtility.AllocateControlID(1);
				GUIUtility.HandleTabKey();
			};
			Event tab = Event.ParseKeyEvent("tab");
			Event backTab = Event.ParseKeyEvent("#tab");
			gui.Pass(new Event(EventType.Layout, kOutside), three, false);
			GUIUtility.SetKeyboardControl(ids[2]);
			gui.Pass(new Event(tab), three, false);
			Check.Equal(ids[0], GUIUtility.GetKeyboardControl(), "tab from the last wraps to the first");
			gui.Pass(new Event(backTab), three, false);
			Check.Equal(ids[2], GUIUtility.GetKeyboardControl(), "back-tab from the first wraps to the last");
			// The focus holders hear of it.
			GUITextEditState gained = (GUITextEditState)GUIUtility.GetControlState(typeof(GUITextEditState), ids[0]);
			GUITextEditState lost = (GUITextEditState)GUIUtility.GetControlState(typeof(GUITextEditState), ids[2]);
			gained.content.text = "abc";
			lost.scrollOffset = new Vector2(4, 0);
			gui.Pass(new Event(tab), three, false);
			Check.Equal(3, gained.selectIndex, "the gaining field selects its text");
			Check.Equal(Vector2.zero, lost.scrollOffset, "the losing field scrolls back");
			// The engine's tab search when no script moved the focus.
			GUIUtility.SetKeyboardControl(0);
			Invoke("BeginTabControlSearch");
			gui.Pass(new Event(tab), delegate { for (int i = 0; i < 3; ++i) ids[i] = GUIUtility.AllocateControlID(1); }, false);
			Invoke("EndTabControlSearch", 1);
			Check.Equal(ids[0], GUIUtility.GetKeyboardControl(), "tab without focus focuses the first");
			GUIUtility.SetKeyboardControl(0);
			Invoke("BeginTabControlSearch");
			gui.Pass(new Event(backTab), delegate { for (int i = 0; i < 3; ++i) ids[i] = GUIUtility.AllocateControlID(1); }, false);
			Invoke("EndTabControlSearch", -1);
			Check.Equal(ids[2], GUIUtility.GetKeyboardControl(), "back-tab without focus focuses the last");
		}

		// A list whose native side went away is made anew, with a report.
		public IEnumerator TestAStaleIdListIsRecreatedWithItsMessage()
		{
			foreach (object step in gui.Open()) yield return step;
			List<string> errors = new List<string>();
			Application.SetLogHandler(delegate(string message, string stackTrace, LogType type) {
				if (type == LogType.Error) errors.Add(message);
			});
			try
			{
				IDList stale = gui.list;
				GUIHarness.SetField(stale, "nativeList", IntPtr.Zero);
				gui.probe.list = null;
				for (int i = 0; i < 5 && gui.probe.list == null; ++i) yield return null;
				Check.True(gui.probe.list != null && gui.probe.list != stale, "the next pass has a new list");
				Check.True(GUIHarness.Field<IntPtr>(gui.probe.list, "nativeList") != IntPtr.Zero, "over a native list");
				string expected = "GUI ID List is invalid. Recreating GUI ID List: GUI Harness class: KorvoEngineTests.GUIProbe";
				Check.True(errors.Contains(expected), "the report, among " + errors.Count + ": " + string.Join(" | ", errors.ToArray()));
				int[] again = Ids(EventType.Repaint, new int[] { 0, 0 });
				Check.True(again[0] != again[1], "the new list hands out ids");
			}
			finally
			{
				Application.SetLogHandler(null);
			}
		}

		static void Invoke(string method, params object[] arguments)
		{
			typeof(GUIUtility).GetMethod(method, System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
				.Invoke(null, arguments);
		}
	}
}
