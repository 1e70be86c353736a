using System;

namespace KorvoEngine
{
	// Text entry: a press opens the on-screen keyboard with the control's
	// text, every repaint copies the keyboard's text back, and the keyboard's
	// completion ends the edit and sets valueChanged once.
	public sealed partial class GUI
	{
		public static string SingleLineText(Rect position, string text) { return EntryText(position, text, -1, SkinForShortForm().textField, false); }
		public static string SingleLineText(Rect position, string text, int maxLength) { return EntryText(position, text, maxLength, SkinForShortForm().textField, false); }
		public static string SingleLineText(Rect position, string text, GUIStyle style) { return EntryText(position, text, -1, style, false); }
		public static string SingleLineText(Rect position, string text, int maxLength, GUIStyle style) { return EntryText(position, text, maxLength, style, false); }

		public static string MultiLineText(Rect position, string text) { return EntryText(position, text, -1, SkinForShortForm().textArea, true); }
		public static string MultiLineText(Rect position, string text, int maxLength) { return EntryText(position, text, maxLength, SkinForShortForm().textArea, true); }
		public static string MultiLineText(Rect position, string text, GUIStyle style) { return EntryText(position, text, -1, style, true); }
		public static string MultiLineText(Rect position, string text, int maxLength, GUIStyle style) { return EntryText(position, text, maxLength, style, true); }

		private static string EntryText(Rect position, string text, int maxLength, GUIStyle style, bool multiline)
		{
			GUIControlContent content = GUIControlContent.TempText(text);
			int id = GUIUtility.AllocateControlID(1, position);
			TextControlCore(position, id, content, multiline, maxLength, style, null);
			return content.text;
		}

		public static string TextFromContent(Rect position, GUIControlContent content, int maxLength, GUIStyle style)
		{
			GUIControlContent copy = GUIControlContent.TempTextImage(content.text, content.image);
			int id = GUIUtility.AllocateControlID(1, position);
			TextControlCore(position, id, copy, false, maxLength, style, null);
			return copy.text;
		}

		public static string MaskedText(Rect position, string text, char maskChar) { return MaskedText(position, text, maskChar, -1, SkinForShortForm().textField); }
		public static string MaskedText(Rect position, string text, char maskChar, int maxLength) { return MaskedText(position, text, maskChar, maxLength, SkinForShortForm().textField); }
		public static string MaskedText(Rect position, string text, char maskChar, GUIStyle style) { return MaskedText(position, text, maskChar, -1, style); }

		// The real text reaches only the keyboard and the result; the field
		// always draws the mask.
		public static string MaskedText(Rect position, string text, char maskChar, int maxLength, GUIStyle style)
		{
			GUIControlContent content = GUIControlContent.TempText(MaskText(text, maskChar));
			bool saved = s_Changed;
			s_Changed = false;
			int id = GUIUtility.AllocateControlID(1);
			TextControlCore(position, id, content, false, maxLength, style, text, maskChar);
			string result = s_Changed ? content.text : text;
			s_Changed = s_Changed || saved;
			return result;
		}

		internal static string MaskText(string text, char maskChar)
		{
			EventType type = current.eventType;
			if (type == EventType.Repaint || type == EventType.MouseDown) return new string(maskChar, text.Length);
			return text;
		}

		private static string Cut(string text, int maxLength)
		{
			return maxLength >= 0 && text.Length > maxLength ? text.Substring(0, maxLength) : text;
		}

		internal static void TextControlCore(Rect position, int id, GUIControlContent content, bool multiline,
			int maxLength, GUIStyle style, string secureText)
		{
			TextControlCore(position, id, content, multiline, maxLength, style, secureText, '*');
		}

		private static void TextControlCore(Rect position, int id, GUIControlContent content, bool multiline,
			int maxLength, GUIStyle style, string secureText, char maskChar)
		{
			content.text = Cut(content.text, maxLength);
			GUIUtility.RequireGUIPass();
			GUITextEditState editor = (GUITextEditState)GUIUtility.GetControlState(typeof(GUITextEditState), id);
			if (editor.droppedText != null)
			{
				// Another field took this masked field's keyboard: what was typed
				// counts as done.
				content.text = Cut(editor.droppedText, maxLength);
				editor.droppedText = null;
				s_Changed = true;
			}
			editor.content.text = content.text;
			editor.SaveBackup();
			editor.position = position;
			editor.style = style;
			editor.multiline = multiline;
			editor.controlID = id;
			editor.ClampPositions();
			Event e = current;
			switch (e.eventType)
			{
				case EventType.MouseDown:
					if (!position.Contains(e.pointerPosition)) break;
					GUIUtility.pressedControl = id;
					if (keyboardTextControlID != -1 && keyboardTextControlID != id)
					{
						GUITextEditState other = GUIUtility.QueryControlState(typeof(GUITextEditState), keyboardTextControlID) as GUITextEditState;
						if (other != null)
						{
							if (other.keyboard != null && other.isSecure) other.droppedText = other.keyboard.text;
							other.keyboard = null;
						}
					}
					keyboardTextControlID = id;
					if (GUIUtility.keyboardControl != id) GUIUtility.SetKeyboardControl(id);
					editor.keyboard = iPhoneKeyboard.ShowKeyboard(secureText ?? content.text, iPhoneKeyboardType.Default,
						true, multiline, secureText != null, false, "");
					editor.isSecure = secureText != null;
					e.MarkUsed();
					break;
				case EventType.Repaint:
					string shown = content.text;
					if (editor.keyboard != null)
					{
						content.text = Cut(editor.keyboard.text, maxLength);
						if (editor.keyboard.done)
						{
							editor.keyboard = null;
							s_Changed = true;
						}
						shown = content.text;
					}
					if (secureText != null)
						style.Draw(position, GUIControlContent.TempTextImage(new string(maskChar, shown.Length), null), id, false);
					else
						style.Draw(position, content, id, false);
					break;
			}
		}
	}
}
