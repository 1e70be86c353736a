using System;
using System.Collections;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	public enum EventType
	{
		MouseDown = 0,
		MouseUp = 1,
		MouseMove = 2,
		MouseDrag = 3,
		KeyDown = 4,
		KeyUp = 5,
		ScrollWheel = 6,
		Repaint = 7,
		Layout = 8,
		DragUpdated = 9,
		DragPerform = 10,
		Ignore = 11,
		Used = 12,
		ValidateCommand = 13,
		ExecuteCommand = 14,
		DragExited = 15,
	}

	[Flags]
	public enum EventModifiers
	{
		None = 0,
		Shift = 1,
		Control = 2,
		Alt = 4,
		Command = 8,
		Numeric = 16,
		CapsLock = 32,
		FunctionKey = 64,
	}

	// The keys of keyboard events.
	public enum KeyCode
	{
		None = 0,
		Backspace = 8,
		Tab = 9,
		Clear = 12,
		Return = 13,
		Pause = 19,
		Escape = 27,
		Space = 32,
		Exclaim = 33,
		DoubleQuote = 34,
		Hash = 35,
		Dollar = 36,
		Ampersand = 38,
		Quote = 39,
		LeftParen = 40,
		RightParen = 41,
		Asterisk = 42,
		Plus = 43,
		Comma = 44,
		Minus = 45,
		Period = 46,
		Slash = 47,
		Alpha0 = 48, Alpha1 = 49, Alpha2 = 50, Alpha3 = 51, Alpha4 = 52,
		Alpha5 = 53, Alpha6 = 54, Alpha7 = 55, Alpha8 = 56, Alpha9 = 57,
		Colon = 58,
		Semicolon = 59,
		Less = 60,
		Equals = 61,
		Greater = 62,
		Question = 63,
		At = 64,
		LeftBracket = 91,
		Backslash = 92,
		RightBracket = 93,
		Caret = 94,
		Underscore = 95,
		BackQuote = 96,
		A = 97, B = 98, C = 99, D = 100, E = 101, F = 102, G = 103, H = 104, I = 105, J = 106, K = 107,
		L = 108, M = 109, N = 110, O = 111, P = 112, Q = 113, R = 114, S = 115, T = 116, U = 117, V = 118,
		W = 119, X = 120, Y = 121, Z = 122,
		Delete = 127,
		Keypad0 = 256, Keypad1 = 257, Keypad2 = 258, Keypad3 = 259, Keypad4 = 260,
		Keypad5 = 261, Keypad6 = 262, Keypad7 = 263, Keypad8 = 264, Keypad9 = 265,
		KeypadPeriod = 266,
		KeypadDivide = 267,
		KeypadMultiply = 268,
		KeypadMinus = 269,
		KeypadPlus = 270,
		KeypadEnter = 271,
		KeypadEquals = 272,
		UpArrow = 273,
		DownArrow = 274,
		RightArrow = 275,
		LeftArrow = 276,
		Insert = 277,
		Home = 278,
		End = 279,
		PageUp = 280,
		PageDown = 281,
		F1 = 282, F2 = 283, F3 = 284, F4 = 285, F5 = 286, F6 = 287, F7 = 288, F8 = 289,
		F9 = 290, F10 = 291, F11 = 292, F12 = 293, F13 = 294, F14 = 295, F15 = 296,
		Numlock = 300,
		CapsLock = 301,
		ScrollLock = 302,
		RightShift = 303,
		LeftShift = 304,
		RightControl = 305,
		LeftControl = 306,
		RightAlt = 307,
		LeftAlt = 308,
	}

	// One input or GUI event as the GUI code sees it. Its fields are the
	// engine's event record, in the record's order and sizes: the engine
	// copies a record in when it makes an event and reads it back after a
	// pass, and the clip stack rewrites the mouse position in place.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class Event
	{
		private int m_Type;
		private Vector2 m_MousePosition;
		private Vector2 m_Delta;
		private int m_Button;
		private int m_Modifiers;
		private float m_Pressure;
		private int m_ClickCount;
		private char m_Character;
		private short m_KeyCode;
		private IntPtr m_CommandName;

		private static Event s_Current;
		private static Hashtable s_KeyNames;

		public Event() {}

		public Event(EventType type, Vector2 pointerPosition)
		{
			m_Type = (int)type;
			m_MousePosition = pointerPosition;
		}

		// A copy of the other event's values (the engine's own fields included).
		public Event(Event other)
		{
			m_Type = other.m_Type;
			m_MousePosition = other.m_MousePosition;
			m_Delta = other.m_Delta;
			m_Button = other.m_Button;
			m_Modifiers = other.m_Modifiers;
			m_Pressure = other.m_Pressure;
			m_ClickCount = other.m_ClickCount;
			m_Character = other.m_Character;
			m_KeyCode = other.m_KeyCode;
		}

		public static Event currentEvent
		{
			get { return s_Current; }
			set { s_Current = value; }
		}

		// The stored type, unfiltered.
		public EventType rawType
		{
			get { return (EventType)m_Type; }
			set { m_Type = (int)value; }
		}

		// The type as the GUI sees it: a disabled GUI shows only drawing,
		// layout and used events; outside the visible clip presses and drops
		// are ignored. Only the current event is filtered.
		public EventType eventType
		{
			get
			{
				if (this != s_Current) return (EventType)m_Type;
				if (!GUI.controlsEnabled)
					return m_Type == 7 || m_Type == 8 || m_Type == 12 ? (EventType)m_Type : EventType.Ignore;
				if (GUIClip.enabled) return (EventType)m_Type;
				if (m_Type == 0 || m_Type == 1 || m_Type == 9 || m_Type == 10) return EventType.Ignore;
				return (EventType)m_Type;
			}
		}

		// The type as the control of this id sees it: while a control holds the
		// mouse, input outside the visible clip reaches only the controls that
		// hold the mouse or the keyboard.
		public EventType TypeForControl(int controlID)
		{
			int hot = GUIUtility.pressedControl;
			if (hot == 0) return eventType;
			if (m_Type >= 0 && m_Type <= 3)
			{
				if (!GUI.controlsEnabled) return EventType.Ignore;
				if (GUIClip.enabled || hot == controlID) return (EventType)m_Type;
				return EventType.Ignore;
			}
			if (m_Type >= 4 && m_Type <= 6)
			{
				if (!GUI.controlsEnabled) return EventType.Ignore;
				if (GUIClip.enabled || hot == controlID || GUIUtility.keyboardControl == controlID)
					return (EventType)m_Type;
				return EventType.Ignore;
			}
			return (EventType)m_Type;
		}

		public Vector2 pointerPosition
		{
			get { return m_MousePosition; }
			set { m_MousePosition = value; }
		}

		public Vector2 pointerDelta
		{
			get { return m_Delta; }
			set { m_Delta = value; }
		}

		public EventModifiers modifierKeys
		{
			get { return (EventModifiers)m_Modifiers; }
			set { m_Modifiers = (int)value; }
		}

		public char typedCharacter
		{
			get { return m_Character; }
			set { m_Character = value; }
		}

		public KeyCode pressedKey
		{
			get { return (KeyCode)m_KeyCode; }
			set { m_KeyCode = (short)value; }
		}

		public bool shiftHeld { get { return (m_Modifiers & 1) != 0; } }

		public bool isKeyEvent
		{
			get { EventType t = eventType; return t == EventType.KeyDown || t == EventType.KeyUp; }
		}

		public bool isPointerEvent
		{
			get { int t = (int)eventType; return t >= 0 && t <= 3; }
		}

		// The rest of the pass sees the event as used.
		public void MarkUsed()
		{
			m_Type = (int)EventType.Used;
		}

		// A key-down event from a description: modifier prefixes ('&' Alt,
		// '^' Control, '%' Command, '#' Shift), then a key name ("[0]" to "[9]"
		// and the other keypad names in brackets, "up", "home", "f1", "tab",
		// "return", ...), a single character or a KeyCode name.
		public static Event ParseKeyEvent(string description)
		{
			Event e = new Event();
			e.m_Type = (int)EventType.KeyDown;
			if (string.IsNullOrEmpty(description)) return e;
			int start = 0;
			while (start < description.Length)
			{
				char c = description[start];
				if (c == '&') e.m_Modifiers |= 4;
				else if (c == '^') e.m_Modifiers |= 2;
				else if (c == '%') e.m_Modifiers |= 8;
				else if (c == '#') e.m_Modifiers |= 1;
				else break;
				++start;
			}
			string rest = description.Substring(start).ToLower();
			object found = KeyNames()[rest];
			if (found != null)
			{
				ApplyKeyCase(e, (int)found);
				return e;
			}
			if (rest.Length == 1)
			{
				e.m_Character = rest[0];
				e.m_KeyCode = (short)rest[0];
				if (e.m_Modifiers != 0) e.m_Character = '\0';
				return e;
			}
			try
			{
				e.m_KeyCode = (short)(KeyCode)Enum.Parse(typeof(KeyCode), rest, true);
			}
			catch (ArgumentException)
			{
				Debug.ReportError("Unable to find key name that matches '" + rest + "'");
			}
			return e;
		}

		// The name used by the text editor's key table.
		public static Event KeyboardEvent(string description) { return ParseKeyEvent(description); }

		private static readonly string[] kKeyNames = {
			"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
			"[.]", "[/]", "[-]", "[+]", "[=]", "[equals]", "[enter]",
			"up", "down", "left", "right", "insert", "home", "end",
			"pgdown", "page up", "pgup", "page down", "backspace", "delete",
			"tab",
			"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
			"escape", "return", "space",
		};

		private static readonly short[] kNavigationKeys = { 273, 274, 276, 275, 277, 278, 279, 281, 280, 280, 281, 8, 127 };

		private static Hashtable KeyNames()
		{
			if (s_KeyNames == null)
			{
				Hashtable names = new Hashtable();
				for (int i = 0; i < kKeyNames.Length; ++i) names[kKeyNames[i]] = i;
				s_KeyNames = names;
			}
			return s_KeyNames;
		}

		private static void ApplyKeyCase(Event e, int key)
		{
			if (key <= 9)
			{
				e.m_Character = (char)('0' + key);
				e.m_KeyCode = (short)(256 + key);
			}
			else if (key == 10) { e.m_Character = '.'; e.m_KeyCode = 266; }
			else if (key == 11) { e.m_Character = '/'; e.m_KeyCode = 267; }
			else if (key == 12) { e.m_Character = '-'; e.m_KeyCode = 269; }
			else if (key == 13) { e.m_Character = '+'; e.m_KeyCode = 270; }
			else if (key == 14 || key == 15) { e.m_Character = '='; e.m_KeyCode = 272; }
			else if (key == 16) { e.m_Character = '\n'; e.m_KeyCode = 271; }
			else if (key <= 29) { e.m_KeyCode = kNavigationKeys[key - 17]; e.m_Modifiers |= 64; }
			else if (key == 30) { e.m_KeyCode = 9; }
			else if (key <= 45) { e.m_KeyCode = (short)(282 + key - 31); e.m_Modifiers |= 64; }
			else if (key == 46) { e.m_KeyCode = 27; }
			else if (key == 47) { e.m_Character = '\n'; e.m_KeyCode = 13; e.m_Modifiers &= ~64; }
			else { e.m_Character = ' '; e.m_KeyCode = 32; e.m_Modifiers &= ~64; }
		}

		public override int GetHashCode()
		{
			int h = 1;
			if (isKeyEvent) h = (ushort)m_KeyCode;
			if (isPointerEvent) h = m_MousePosition.GetHashCode();
			return unchecked(h * 37) | m_Modifiers;
		}

		public override bool Equals(object o)
		{
			if (o == null) return false;
			if (object.ReferenceEquals(this, o)) return true;
			if (o.GetType() != GetType()) return false;
			Event other = (Event)o;
			if (eventType != other.eventType || m_Modifiers != other.m_Modifiers) return false;
			if (isKeyEvent) return m_KeyCode == other.m_KeyCode && m_Modifiers == other.m_Modifiers;
			if (isPointerEvent) return m_MousePosition == other.m_MousePosition;
			return false;
		}

		public override string ToString()
		{
			if (isKeyEvent)
			{
				if (m_Character == '\0')
					return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", eventType,
						(EventModifiers)m_Modifiers, (KeyCode)m_KeyCode);
				return string.Format("Event:" + eventType + "   Character:" + (int)m_Character + "   Modifiers:" +
					(EventModifiers)m_Modifiers + "   KeyCode:" + (KeyCode)m_KeyCode);
			}
			if (isPointerEvent)
				return string.Format("Event: {0}   Position: {1} Modifiers: {2}", eventType, m_MousePosition,
					(EventModifiers)m_Modifiers);
			return eventType.ToString();
		}
	}

	// Raised to leave the current GUI pass; the pass ends quietly.
	public sealed class GUIExitException : Exception
	{
		public GUIExitException()
		{
			HResult = unchecked((int)0x80131500);
		}
	}
}
