using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The GUI event's filtered type and key descriptions, and scroll views
	// over a run of passes.
	public class GUIEventTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();

		public void Dispose() { gui.Dispose(); }

		static readonly EventType[] kAll = {
			EventType.MouseDown, EventType.MouseUp, EventType.MouseMove, EventType.MouseDrag, EventType.KeyDown,
			EventType.KeyUp, EventType.ScrollWheel, EventType.Repaint, EventType.Layout, EventType.DragUpdated,
			EventType.DragPerform, EventType.Used, EventType.ValidateCommand, EventType.ExecuteCommand,
		};

		public IEnumerator TestADisabledGUISeesOnlyDrawingLayoutAndUsedEventsAndOnlyTheCurrentEventIsFiltered()
		{
			foreach (object step in gui.Open()) yield return step;
			foreach (EventType type in kAll)
			{
				EventType seen = EventType.Ignore, other = EventType.Ignore;
				Event notCurrent = new Event(type, Vector2.zero);
				gui.Pass(type, Vector2.zero, delegate {
					GUI.controlsEnabled = false;
					seen = Event.currentEvent.eventType;
					other = notCurrent.eventType;
					GUI.controlsEnabled = true;
				});
				bool passes = type == EventType.Repaint || type == EventType.Layout || type == EventType.Used;
				bool inputLike = (int)type <= 6 || passes;
				if (inputLike) Check.Equal(passes ? type : EventType.Ignore, seen, "disabled, " + type);
				Check.Equal(type, other, "an event that is not the current one, " + type);
			}
		}

		struct Key
		{
			public string description;
			public EventModifiers modifiers;
			public char character;
			public KeyCode code;
			public Key(string description, EventModifiers modifiers, char character, KeyCode code)
			{
				this.description = description;
				this.modifiers = modifiers;
				this.character = character;
				this.code = code;
			}
		}

		public void TestKeyDescriptionsGiveModifiersCharactersAndKeyCodes()
		{
			Key[] keys = {
				new Key("a", EventModifiers.None, 'a', (KeyCode)97),
				new Key("#a", EventModifiers.Shift, '\0', (KeyCode)97),
				new Key("&^%#left", EventModifiers.Shift | EventModifiers.Control | EventModifiers.Alt | EventModifiers.Command | EventModifiers.FunctionKey, '\0', KeyCode.LeftArrow),
				new Key("Return", EventModifiers.None, '\n', KeyCode.Return),
				new Key("[5]", EventModifiers.None, '5', (KeyCode)261),
				new Key("space", EventModifiers.None, ' ', KeyCode.Space),
				new Key("#^", EventModifiers.Shift | EventModifiers.Control, '\0', KeyCode.None),
				new Key("Escape", EventModifiers.None, '\0', KeyCode.Escape),
			};
			foreach (Key k in keys)
			{
				Event e = Event.ParseKeyEvent(k.description);
				Check.Equal(EventType.KeyDown, e.rawType, k.description + ": type");
				Check.Equal(k.modifiers, e.modifierKeys, k.description + ": modifiers");
				Check.Equal(k.character, e.typedCharacter, k.description + ": character");
				Check.Equal(k.code, e.pressedKey, k.description + ": key code");
			}
			Event one = Event.ParseKeyEvent("x"), two = Event.ParseKeyEvent("x");
			two.typedCharacter = 'Q';
			Check.True(one.Equals(two), "key events differing only in their character are equal");
			Check.Equal(one.GetHashCode(), two.GetHashCode(), "and hash alike");
			Check.True(!one.Equals(Event.ParseKeyEvent("#x")), "a modifier makes them differ");
		}

		// A 100 x 100 view at (10, 10) over contents of the given size; the
		// id of a control after it and the scroll position it answers.
		Vector2 View(Event e, Vector2 scroll, Vector2 size, out int after, Action inside)
		{
			Vector2 result = Vector2.zero;
			int id = 0;
			gui.Pass(e, delegate {
				result = GUI.OpenScrollView(new Rect(10, 10, 100, 100), scroll, new Rect(0, 0, size.x, size.y));
				if (inside != null) inside();
				GUI.CloseScrollView();
				id = GUIUtility.AllocateControlID(0);
			}, false);
			after = id;
			return result;
		}

		public IEnumerator TestAScrollViewShowsBarsOnlyWhenNeededAndTakesTheirIdsAlways()
		{
			foreach (object step in gui.Open()) yield return step;
			int small, wide, tall;
			Vector2 none = View(new Event(EventType.Repaint, Vector2.zero), new Vector2(30, 30), new Vector2(50, 50), out small, null);
			Check.Equal(Vector2.zero, none, "contents smaller than the view scroll nowhere");
			Vector2 both = View(new Event(EventType.Repaint, Vector2.zero), new Vector2(5, 5), new Vector2(110, 95), out wide, null);
			View(new Event(EventType.Repaint, Vector2.zero), new Vector2(5, 5), new Vector2(50, 500), out tall, null);
			Check.Equal(small, wide, "the control after the view keeps its id with bars shown");
			Check.Equal(small, tall, "and with only the vertical bar");
			// 10 wider than the view: the horizontal bar takes height, so the
			// 95-high contents need the vertical bar too.
			Check.Equal(5f, both.x, "the horizontal bar keeps its position");
			Check.Equal(5f, both.y, "the lost height brings the vertical bar");
		}

		public IEnumerator TestTheWheelScrolls20PixelsALineFromTheNextEventAndContentsMoveByWholePixels()
		{
			foreach (object step in gui.Open()) yield return step;
			int after;
			Vector2 size = new Vector2(50, 1000);
			Event wheel = new Event(EventType.ScrollWheel, new Vector2(50, 50));
			wheel.pointerDelta = new Vector2(0, 3);
			Vector2 during = View(wheel, new Vector2(0, 100), size, out after, null);
			Check.Equal(EventType.Used, wheel.rawType, "the wheel over the view is used");
			Check.Equal(100f, during.y, "the wheel's own event keeps the position");
			Vector2 next = View(new Event(EventType.Repaint, Vector2.zero), new Vector2(0, 100), size, out after, null);
			Check.Equal(160f, next.y, "the next event shows three lines of 20");
			Event outside = new Event(EventType.ScrollWheel, new Vector2(300, 300));
			outside.pointerDelta = new Vector2(0, 3);
			View(outside, new Vector2(0, 100), size, out after, null);
			Check.Equal(EventType.ScrollWheel, outside.rawType, "a wheel elsewhere is left alone");
			Vector2 local = Vector2.zero;
			View(new Event(EventType.Repaint, new Vector2(50, 50)), new Vector2(0, 10.4f), size, out after,
				delegate { local = Event.currentEvent.pointerPosition; });
			Check.Equal(new Vector2(40, 50), local, "contents offset by the rounded position 10");
		}

		public IEnumerator TestRevealingARectangleBelowScrollsItsBottomToTheVisibleBottom()
		{
			foreach (object step in gui.Open()) yield return step;
			int after;
			Vector2 size = new Vector2(50, 1000);
			GUIScrollViewRecord record = null;
			View(new Event(EventType.Repaint, Vector2.zero), Vector2.zero, size, out after, delegate {
				record = GUI.CurrentScrollViewState();
				GUI.RevealRect(new Rect(0, 300, 10, 20));
			});
			float visible = record.visibleRect.height;
			Vector2 next = View(new Event(EventType.Repaint, Vector2.zero), Vector2.zero, size, out after, null);
			Check.Equal(320f - visible, next.y, "the rectangle's bottom at the visible bottom");
			// Already scrolled, inside a group within the view: the same
			// rectangle of the contents scrolls by what still hides it.
			View(new Event(EventType.Repaint, Vector2.zero), new Vector2(0, 200), size, out after, delegate {
				GUI.OpenGroup(new Rect(0, 250, 50, 100));
				GUI.RevealRect(new Rect(0, 50, 10, 20));
				GUI.CloseGroup();
			});
			next = View(new Event(EventType.Repaint, Vector2.zero), new Vector2(0, 200), size, out after, null);
			Check.Equal(320f - visible, next.y, "revealed from inside a group of the scrolled view");
			gui.Pass(EventType.Repaint, Vector2.zero, delegate { GUI.RevealRect(new Rect(0, 300, 10, 20)); });
			Check.True(GUI.CurrentScrollViewState() == null, "revealing without an open view does nothing");
			// A pass left inside a scroll view leaves no open view behind.
			gui.Pass(EventType.Repaint, Vector2.zero, delegate {
				GUI.OpenScrollView(new Rect(10, 10, 100, 100), Vector2.zero, new Rect(0, 0, 50, 1000));
				throw new GUIExitException();
			});
			GUIScrollViewRecord left = null;
			gui.Pass(EventType.Repaint, Vector2.zero, delegate { left = GUI.CurrentScrollViewState(); });
			Check.True(left == null, "the next pass starts with no open view");
		}
	}
}
