using System;
using System.Collections.Generic;

namespace KorvoEngine
{
	// The editing state of one text control: the text (in the content), a
	// cursor and a selection, scrolling that keeps the cursor visible, the
	// drop cursor of a dragged selection, word and paragraph selection, an
	// undo point, the copy buffer and the key table of the editing operations.
	public class GUITextEditState : GUIFocusListener
	{
		public iPhoneKeyboard keyboard;
		public GUIControlContent content = new GUIControlContent();
		public GUIStyle style = GUIStyle.none;
		public string undoText;
		public int cursorIndex;
		public int selectIndex;
		public int controlID;
		public Rect position;
		public bool multiline;
		public Vector2 scrollOffset;
		public Vector2 cursorPixelPos;
		public Vector2 selectPixelPos;
		public bool dragSelectsWholeUnits;
		public int dragOriginIndex;
		public bool dragByParagraph;
		public bool wordJustSelected;
		public int altCursorIndex = -1;
		public int undoCursorIndex;
		public int undoSelectIndex;

		// The keyboard text of a masked field whose keyboard another field
		// took, reported at the field's next call.
		internal string droppedText;
		// Whether the open keyboard edits a masked field.
		internal bool isSecure;

		private static Dictionary<Event, int> s_KeyOperations;

		// The composition string of the input method; tests put their own in.
		public delegate string CompositionSource();
		public static CompositionSource compositionSource;

		internal static string CompositionString()
		{
			return compositionSource != null ? compositionSource() : Input.compositionString;
		}

		public void ResetDropIndex()
		{
			altCursorIndex = -1;
		}

		private string text
		{
			get { return content.text; }
			set { content.text = value; }
		}

		// Text and selection.

		public bool HasSelection { get { return cursorIndex != selectIndex; } }

		public string SelectedText
		{
			get
			{
				int length = text.Length;
				if (cursorIndex > length) cursorIndex = length;
				if (selectIndex > length) selectIndex = length;
				if (cursorIndex == selectIndex) return "";
				int from = Math.Min(cursorIndex, selectIndex);
				return text.Substring(from, Math.Abs(cursorIndex - selectIndex));
			}
		}

		public bool DeleteSelection()
		{
			int length = text.Length;
			if (cursorIndex > length) cursorIndex = length;
			if (selectIndex > length) selectIndex = length;
			if (cursorIndex == selectIndex) return false;
			int low = Math.Min(cursorIndex, selectIndex);
			int high = Math.Max(cursorIndex, selectIndex);
			text = text.Substring(0, low) + text.Substring(high);
			cursorIndex = selectIndex = low;
			ResetDropIndex();
			return true;
		}

		public void ReplaceSelection(string replacement)
		{
			DeleteSelection();
			text = text.Insert(cursorIndex, replacement);
			cursorIndex = selectIndex = cursorIndex + replacement.Length;
			ResetDropIndex();
		}

		public void InsertCharacter(char c) { ReplaceSelection(c.ToString()); }

		public bool Delete()
		{
			if (HasSelection) { DeleteSelection(); return true; }
			if (cursorIndex < text.Length)
			{
				text = text.Remove(cursorIndex, 1);
				return true;
			}
			return false;
		}

		public bool Backspace()
		{
			if (HasSelection) { DeleteSelection(); return true; }
			if (cursorIndex > 0)
			{
				text = text.Remove(cursorIndex - 1, 1);
				cursorIndex = selectIndex = cursorIndex - 1;
				ResetDropIndex();
				return true;
			}
			return false;
		}

		public bool DeleteWordBack()
		{
			if (HasSelection) { DeleteSelection(); return true; }
			int i = FindStartOfPreviousUnit(cursorIndex);
			if (i == cursorIndex) return false;
			text = text.Remove(i, cursorIndex - i);
			cursorIndex = selectIndex = i;
			return true;
		}

		public bool DeleteWordForward()
		{
			if (HasSelection) { DeleteSelection(); return true; }
			int i = FindEndOfNextUnit(cursorIndex);
			if (cursorIndex >= text.Length) return false;
			text = text.Remove(cursorIndex, i - cursorIndex);
			return true;
		}

		public void SelectAll()
		{
			cursorIndex = 0;
			selectIndex = text.Length;
			ResetDropIndex();
		}

		public void SelectNone()
		{
			selectIndex = cursorIndex;
			ResetDropIndex();
		}

		public void Copy()
		{
			if (HasSelection) CopyBuffer.Set(SelectedText);
		}

		public bool Cut()
		{
			Copy();
			return DeleteSelection();
		}

		public bool CanPaste() { return CopyBuffer.Get().Length != 0; }

		public bool Paste()
		{
			string buffer = CopyBuffer.Get();
			if (buffer == "") return false;
			ReplaceSelection(buffer);
			return true;
		}

		public void SaveBackup()
		{
			undoText = text;
			undoCursorIndex = cursorIndex;
			undoSelectIndex = selectIndex;
		}

		public void Undo()
		{
			text = undoText;
			cursorIndex = undoCursorIndex;
			selectIndex = undoSelectIndex;
		}

		public void ClampPositions()
		{
			int length = text.Length;
			if (cursorIndex < 0) cursorIndex = 0;
			if (cursorIndex > length) cursorIndex = length;
			if (selectIndex < 0) selectIndex = 0;
			if (selectIndex > length) selectIndex = length;
			if (altCursorIndex > length) altCursorIndex = length;
		}

		public void OnFocus()
		{
			if (multiline) cursorIndex = selectIndex = 0;
			else SelectAll();
		}

		public void OnLostFocus()
		{
			scrollOffset = Vector2.zero;
		}

		// Cursor movement.

		private int Low { get { return Math.Min(cursorIndex, selectIndex); } }
		private int High { get { return Math.Max(cursorIndex, selectIndex); } }

		public void MoveLeft()
		{
			if (cursorIndex == selectIndex)
			{
				cursorIndex = Math.Max(cursorIndex - 1, 0);
				selectIndex = cursorIndex;
			}
			else
			{
				cursorIndex = selectIndex = Low;
			}
			ResetDropIndex();
		}

		public void MoveRight()
		{
			ResetDropIndex();
			if (cursorIndex == selectIndex)
			{
				cursorIndex += 1;
				ClampPositions();
				selectIndex = cursorIndex;
			}
			else
			{
				cursorIndex = selectIndex = High;
			}
		}

		public void MoveUp()
		{
			cursorIndex = selectIndex = High;
			UpdateCursorPixelPositions();
			cursorPixelPos.y -= 1;
			cursorIndex = selectIndex = style.GetCursorStringIndex(position, content, cursorPixelPos);
			if (cursorIndex == 0) ResetDropIndex();
		}

		public void MoveDown()
		{
			cursorIndex = selectIndex = Low;
			UpdateCursorPixelPositions();
			cursorPixelPos.y += style.lineHeight + 5;
			cursorIndex = selectIndex = style.GetCursorStringIndex(position, content, cursorPixelPos);
			if (cursorIndex == text.Length) ResetDropIndex();
		}

		public void MoveLineStart()
		{
			int from = Low;
			int i = from > 0 ? text.LastIndexOf('\n', from - 1) : -1;
			cursorIndex = selectIndex = i + 1;
			ResetDropIndex();
		}

		public void MoveLineEnd()
		{
			int from = High;
			int i = text.IndexOf('\n', Math.Min(from, text.Length));
			cursorIndex = selectIndex = i == -1 ? text.Length : i;
			ResetDropIndex();
		}

		public void MoveGraphicalLineStart()
		{
			cursorIndex = selectIndex = GetGraphicalLineStart(Low);
			ResetDropIndex();
		}

		public void MoveGraphicalLineEnd()
		{
			cursorIndex = selectIndex = GetGraphicalLineEnd(High);
			ResetDropIndex();
		}

		public void MoveTextStart()
		{
			cursorIndex = selectIndex = 0;
			ResetDropIndex();
		}

		public void MoveTextEnd()
		{
			cursorIndex = selectIndex = text.Length;
			ResetDropIndex();
		}

		private int NextNewlineFrom(int from)
		{
			if (from >= text.Length) return text.Length;
			int i = text.IndexOf('\n', from);
			return i == -1 ? text.Length : i;
		}

		// The index of the last "\n" at or before i, or -1.
		private int LastNewlineAtOrBefore(int i)
		{
			if (i < 0) return -1;
			return text.LastIndexOf('\n', Math.Min(i, text.Length - 1));
		}

		public void MoveParagraphForward()
		{
			cursorIndex = High;
			if (cursorIndex < text.Length) cursorIndex = selectIndex = NextNewlineFrom(cursorIndex + 1);
			ResetDropIndex();
		}

		public void MoveParagraphBackward()
		{
			cursorIndex = Low;
			cursorIndex = selectIndex = cursorIndex < 2 ? 0 : LastNewlineAtOrBefore(cursorIndex - 2) + 1;
			ResetDropIndex();
		}

		public void MoveWordLeft()
		{
			cursorIndex = selectIndex = FindPreviousWordStart(Low);
			ResetDropIndex();
		}

		public void MoveWordRight()
		{
			cursorIndex = selectIndex = FindNextWordEnd(High);
			ResetDropIndex();
		}

		public void MoveToEndOfNextUnit()
		{
			if (HasSelection) MoveRight();
			else cursorIndex = selectIndex = FindEndOfNextUnit(cursorIndex);
			ResetDropIndex();
		}

		public void MoveToStartOfPreviousUnit()
		{
			if (HasSelection) MoveLeft();
			else cursorIndex = selectIndex = FindStartOfPreviousUnit(cursorIndex);
			ResetDropIndex();
		}

		// Selection extension: the anchor stays, the cursor moves.

		public void SelectLeft()
		{
			if (wordJustSelected && cursorIndex > selectIndex) Swap();
			wordJustSelected = false;
			cursorIndex = Math.Max(cursorIndex - 1, 0);
		}

		public void SelectRight()
		{
			if (wordJustSelected && cursorIndex < selectIndex) Swap();
			wordJustSelected = false;
			cursorIndex = Math.Min(cursorIndex + 1, text.Length);
		}

		private void Swap()
		{
			int t = cursorIndex;
			cursorIndex = selectIndex;
			selectIndex = t;
		}

		public void SelectUp()
		{
			UpdateCursorPixelPositions();
			cursorPixelPos.y -= 1;
			cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPos);
		}

		public void SelectDown()
		{
			UpdateCursorPixelPositions();
			cursorPixelPos.y += style.lineHeight + 5;
			cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPos);
		}

		public void SelectTextStart() { cursorIndex = 0; }
		public void SelectTextEnd() { cursorIndex = text.Length; }

		public void SelectToGraphicalLineStart()
		{
			cursorIndex = GetGraphicalLineStart(cursorIndex);
			ResetDropIndex();
		}

		public void SelectToGraphicalLineEnd()
		{
			cursorIndex = GetGraphicalLineEnd(cursorIndex);
			ResetDropIndex();
		}

		public void ExpandSelectionToGraphicalLineStart()
		{
			ResetDropIndex();
			if (cursorIndex < selectIndex)
			{
				cursorIndex = GetGraphicalLineStart(cursorIndex);
			}
			else
			{
				int old = cursorIndex;
				cursorIndex = GetGraphicalLineStart(selectIndex);
				selectIndex = old;
			}
		}

		public void ExpandSelectionToGraphicalLineEnd()
		{
			ResetDropIndex();
			if (cursorIndex > selectIndex)
			{
				cursorIndex = GetGraphicalLineEnd(cursorIndex);
			}
			else
			{
				int old = cursorIndex;
				cursorIndex = GetGraphicalLineEnd(selectIndex);
				selectIndex = old;
			}
		}

		public void SelectWordRight()
		{
			ResetDropIndex();
			int s = selectIndex;
			if (cursorIndex < s)
			{
				selectIndex = cursorIndex;
				MoveWordRight();
				selectIndex = s;
				cursorIndex = Math.Min(cursorIndex, s);
			}
			else
			{
				selectIndex = cursorIndex;
				MoveWordRight();
				selectIndex = s;
			}
		}

		public void SelectWordLeft()
		{
			ResetDropIndex();
			int s = selectIndex;
			if (cursorIndex > s)
			{
				selectIndex = cursorIndex;
				MoveWordLeft();
				selectIndex = s;
				cursorIndex = Math.Max(cursorIndex, s);
			}
			else
			{
				selectIndex = cursorIndex;
				MoveWordLeft();
				selectIndex = s;
			}
		}

		public void SelectToEndOfNextUnit()
		{
			ResetDropIndex();
			cursorIndex = FindEndOfNextUnit(cursorIndex);
		}

		public void SelectToStartOfPreviousUnit()
		{
			ResetDropIndex();
			cursorIndex = FindStartOfPreviousUnit(cursorIndex);
		}

		public void SelectParagraphForward()
		{
			ResetDropIndex();
			bool behind = cursorIndex < selectIndex;
			if (cursorIndex < text.Length)
			{
				cursorIndex = NextNewlineFrom(cursorIndex + 1);
				if (behind && cursorIndex > selectIndex) cursorIndex = selectIndex;
			}
		}

		public void SelectParagraphBackward()
		{
			ResetDropIndex();
			bool ahead = cursorIndex > selectIndex;
			if (cursorIndex < 2)
			{
				cursorIndex = selectIndex = 0;
			}
			else
			{
				cursorIndex = LastNewlineAtOrBefore(cursorIndex - 2) + 1;
				if (ahead && cursorIndex < selectIndex) cursorIndex = selectIndex;
			}
		}

		public void SelectCurrentWord()
		{
			ResetDropIndex();
			selectIndex = cursorIndex;
			if (text.Length == 0) return;
			if (cursorIndex >= text.Length)
			{
				cursorIndex = text.Length - 1;
				selectIndex = selectIndex - 1;
			}
			cursorIndex = FindUnitBoundary(cursorIndex, 1);
			selectIndex = FindUnitBoundary(selectIndex, -1);
			wordJustSelected = true;
		}

		public void SelectCurrentParagraph()
		{
			ResetDropIndex();
			if (cursorIndex < text.Length)
			{
				int i = text.IndexOf('\n', cursorIndex);
				cursorIndex = i == -1 ? text.Length : i + 1;
			}
			if (selectIndex != 0) selectIndex = LastNewlineAtOrBefore(selectIndex - 1) + 1;
		}

		// Mouse helpers (points in the control's coordinates).

		private int IndexAt(Vector2 point)
		{
			return style.GetCursorStringIndex(position, content, point + scrollOffset);
		}

		public void MoveCursorToPosition(Vector2 point)
		{
			selectIndex = IndexAt(point);
			Event e = Event.currentEvent;
			if (e == null || !e.shiftHeld) cursorIndex = selectIndex;
			ClampPositions();
		}

		public void MoveAltCursorToPosition(Vector2 point)
		{
			altCursorIndex = style.GetCursorStringIndex(position, content, point);
			ClampPositions();
		}

		public bool IsOverSelection(Vector2 point)
		{
			int i = style.GetCursorStringIndex(position, content, point);
			return i < High && Low < i;
		}

		public void SetDragSelectsWholeUnits(bool value)
		{
			dragSelectsWholeUnits = value;
			dragOriginIndex = cursorIndex;
		}

		public void SetDragByParagraph(bool value) { dragByParagraph = value; }

		public void SelectToPosition(Vector2 point)
		{
			int i = IndexAt(point);
			if (!dragSelectsWholeUnits)
			{
				cursorIndex = i;
				return;
			}
			int o = dragOriginIndex;
			if (!dragByParagraph)
			{
				if (i < o)
				{
					cursorIndex = FindUnitBoundary(i, -1);
					selectIndex = FindUnitBoundary(o, 1);
				}
				else
				{
					if (i > text.Length - 1) i = text.Length - 1;
					cursorIndex = FindUnitBoundary(i, 1);
					selectIndex = FindUnitBoundary(o - 1, -1);
				}
				return;
			}
			if (i < o)
			{
				cursorIndex = i < 2 ? 0 : LastNewlineAtOrBefore(i - 2) + 1;
				// The anchor is the start of the origin's paragraph (0 in the
				// first one), so that the selected text stays inside the text.
				selectIndex = LastNewlineAtOrBefore(o - 1) + 1;
			}
			else
			{
				if (i < text.Length)
				{
					int next = text.IndexOf('\n', Math.Min(i + 1, text.Length));
					cursorIndex = next == -1 ? text.Length : next + 1;
				}
				else
				{
					cursorIndex = text.Length;
				}
				selectIndex = o < 2 ? 0 : LastNewlineAtOrBefore(o - 2) + 1;
			}
		}

		public void MoveSelectionToAltCursor()
		{
			if (altCursorIndex == -1) return;
			int a = altCursorIndex;
			string s = SelectedText;
			text = text.Insert(a, s);
			if (a < cursorIndex)
			{
				cursorIndex += s.Length;
				selectIndex += s.Length;
			}
			DeleteSelection();
			cursorIndex = selectIndex = a;
			ResetDropIndex();
		}

		// Unit boundaries.

		internal static int ClassifyCharacter(char c)
		{
			if (char.IsWhiteSpace(c)) return 3;
			if (char.IsLetterOrDigit(c) || c == '\'') return 0;
			return 1;
		}

		private static bool IsWordCharacter(char c) { return char.IsLetterOrDigit(c) || c == '\''; }

		public int FindEndOfNextUnit(int i)
		{
			int length = text.Length;
			if (i >= length) return length;
			char c = text[i];
			int k = ClassifyCharacter(c);
			int j;
			if (k == 3)
			{
				if (c == '\t' || c == '\n') return i + 1;
				j = i;
			}
			else
			{
				j = i + 1;
				while (j < length && ClassifyCharacter(text[j]) == k) ++j;
			}
			if (j < length && text[j] == ' ')
			{
				while (j < length && char.IsWhiteSpace(text[j])) ++j;
				return j;
			}
			return j;
		}

		public int FindStartOfPreviousUnit(int i)
		{
			if (i <= 0) return 0;
			int j = Math.Min(i, text.Length) - 1;
			while (j > 0 && text[j] == ' ') --j;
			int k = ClassifyCharacter(text[j]);
			if (k != 3)
				while (j > 0 && ClassifyCharacter(text[j - 1]) == k) --j;
			return j;
		}

		public int FindUnitBoundary(int i, int d)
		{
			int length = text.Length;
			if (i < 0 || i > length - 1) return i;
			int k = ClassifyCharacter(text[i]);
			while (true)
			{
				i += d;
				if (i < 0) return 0;
				if (i >= length) return length;
				if (ClassifyCharacter(text[i]) != k) return d == 1 ? i : i + 1;
			}
		}

		public int FindNextWordEnd(int i)
		{
			int length = text.Length;
			while (i < length && !IsWordCharacter(text[i])) ++i;
			while (i < length && IsWordCharacter(text[i])) ++i;
			return Math.Min(i, length);
		}

		public int FindPreviousWordStart(int i)
		{
			int j = Math.Min(i, text.Length) - 1;
			while (j > 0)
			{
				if (IsWordCharacter(text[j])) break;
				--j;
			}
			while (j >= 0 && IsWordCharacter(text[j])) --j;
			return j + 1;
		}

		// Graphical lines.

		public int GetGraphicalLineStart(int i)
		{
			Vector2 p = style.GetCursorPixelPosition(position, content, i);
			p.x = 0;
			return style.GetCursorStringIndex(position, content, p);
		}

		public int GetGraphicalLineEnd(int i)
		{
			Vector2 p = style.GetCursorPixelPosition(position, content, i);
			p.x += 5000;
			return style.GetCursorStringIndex(position, content, p);
		}

		public void UpdateCursorPixelPositions()
		{
			cursorPixelPos = style.GetCursorPixelPosition(position, content, cursorIndex);
			selectPixelPos = style.GetCursorPixelPosition(position, content, selectIndex);
		}

		// Draws the text with the cursor or selection, scrolled so that the
		// cursor stays visible; the content's text is the same afterwards.
		public void DrawCursor(string newText)
		{
			string kept = text;
			string composition = CompositionString();
			if (string.IsNullOrEmpty(composition)) text = newText;
			else
				text = newText.Substring(0, Math.Min(cursorIndex, newText.Length)) + composition +
					newText.Substring(Math.Min(selectIndex, newText.Length));
			float lineHeight = style.lineHeight;
			cursorPixelPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursorIndex);
			RectInsets padding = style.padding;
			Rect inner = padding.Remove(position);
			Vector2 size = style.CalcSize(content);
			if (size.x < inner.width)
			{
				scrollOffset.x = 0;
			}
			else
			{
				if (scrollOffset.x + inner.width < cursorPixelPos.x + 1) scrollOffset.x = cursorPixelPos.x - inner.width;
				if (cursorPixelPos.x < scrollOffset.x + padding.left) scrollOffset.x = cursorPixelPos.x - padding.left;
			}
			if (size.y < inner.height)
			{
				scrollOffset.y = 0;
			}
			else
			{
				if (scrollOffset.y + inner.height + padding.top < cursorPixelPos.y + lineHeight)
					scrollOffset.y = cursorPixelPos.y - inner.height - padding.top + lineHeight;
				if (cursorPixelPos.y < scrollOffset.y + padding.top) scrollOffset.y = cursorPixelPos.y - padding.top;
			}
			if (scrollOffset.y > 0 && size.y - scrollOffset.y < inner.height)
				scrollOffset.y = size.y - inner.height - padding.top - padding.bottom;
			if (scrollOffset.y < 0) scrollOffset.y = 0;
			style.contentOffset = -scrollOffset;
			style.clipOffset = scrollOffset;
			if (string.IsNullOrEmpty(composition))
				style.DrawWithTextSelection(position, content, controlID, cursorIndex, selectIndex);
			else
				style.DrawWithTextSelection(position, content, controlID, cursorIndex, cursorIndex + composition.Length, true);
			if (altCursorIndex != -1) style.DrawCursor(position, content, controlID, altCursorIndex);
			style.contentOffset = Vector2.zero;
			style.clipOffset = Vector2.zero;
			text = kept;
		}

		// Keyboard.

		public bool HandleKeyEvent(Event e)
		{
			InitKeyOperations();
			EventModifiers modifiers = e.modifierKeys;
			e.modifierKeys = modifiers & ~EventModifiers.CapsLock;
			try
			{
				int operation;
				if (s_KeyOperations.TryGetValue(e, out operation))
				{
					PerformOperation(operation);
					return true;
				}
				return false;
			}
			finally
			{
				e.modifierKeys = modifiers;
			}
		}

		public bool PerformOperation(int operation)
		{
			switch (operation)
			{
				case 0: MoveLeft(); break;
				case 1: MoveRight(); break;
				case 2: MoveUp(); break;
				case 3: MoveDown(); break;
				case 4: MoveLineStart(); break;
				case 5: MoveLineEnd(); break;
				case 6: MoveTextStart(); break;
				case 7: MoveTextEnd(); break;
				case 10: MoveGraphicalLineStart(); break;
				case 11: MoveGraphicalLineEnd(); break;
				case 12: MoveWordLeft(); break;
				case 13: MoveWordRight(); break;
				case 14: MoveParagraphForward(); break;
				case 15: MoveParagraphBackward(); break;
				case 16: MoveToEndOfNextUnit(); break;
				case 17: MoveToStartOfPreviousUnit(); break;
				case 18: SelectLeft(); break;
				case 19: SelectRight(); break;
				case 20: SelectUp(); break;
				case 21: SelectDown(); break;
				case 22: SelectTextStart(); break;
				case 23: SelectTextEnd(); break;
				case 26: ExpandSelectionToGraphicalLineStart(); break;
				case 27: ExpandSelectionToGraphicalLineEnd(); break;
				case 28: SelectToGraphicalLineStart(); break;
				case 29: SelectToGraphicalLineEnd(); break;
				case 30: SelectWordLeft(); break;
				case 31: SelectWordRight(); break;
				case 32: SelectToStartOfPreviousUnit(); break;
				case 33: SelectToEndOfNextUnit(); break;
				case 34: SelectParagraphBackward(); break;
				case 35: SelectParagraphForward(); break;
				case 36: return Delete();
				case 37: return Backspace();
				case 38: return DeleteWordBack();
				case 39: return DeleteWordForward();
				case 40: return Cut();
				case 41: Copy(); break;
				case 42: return Paste();
				case 43: SelectAll(); break;
				case 44: SelectNone(); break;
				default:
					Debug.ReportInfo("Unimplemented text edit operation " + operation);
					return false;
			}
			return false;
		}

		public static void MapKey(string description, int operation)
		{
			s_KeyOperations[Event.KeyboardEvent(description)] = operation;
		}

		// The platform codes whose keyboards use the Command key for editing.
		private static bool UsesCommandKeys(int platform) { return platform == 2 || platform == 5 || platform == 7; }

		public static void InitKeyOperations()
		{
			if (s_KeyOperations != null) return;
			s_KeyOperations = new Dictionary<Event, int>();
			MapKey("left", 0);
			MapKey("right", 1);
			MapKey("up", 2);
			MapKey("down", 3);
			MapKey("#left", 18);
			MapKey("#right", 19);
			MapKey("#up", 20);
			MapKey("#down", 21);
			MapKey("delete", 36);
			MapKey("backspace", 37);
			MapKey("#backspace", 37);
			if (!UsesCommandKeys((int)Application.platform))
			{
				MapKey("home", 10);
				MapKey("end", 11);
				MapKey("^left", 12);
				MapKey("^right", 13);
				MapKey("^up", 15);
				MapKey("^down", 14);
				MapKey("%left", 10);
				MapKey("%right", 11);
				MapKey("^home", 6);
				MapKey("^end", 7);
				MapKey("#^home", 22);
				MapKey("#^end", 23);
				MapKey("#home", 26);
				MapKey("#end", 27);
				MapKey("#^up", 34);
				MapKey("#^down", 35);
				MapKey("#^left", 30);
				MapKey("#^right", 31);
				MapKey("#%up", 34);
				MapKey("#%down", 35);
				MapKey("#%left", 26);
				MapKey("#%right", 27);
				MapKey("#%home", 22);
				MapKey("#%end", 23);
				MapKey("^a", 43);
				MapKey("^x", 40);
				MapKey("^c", 41);
				MapKey("^v", 42);
				MapKey("#delete", 36);
				MapKey("^backspace", 37);
				MapKey("^b", 0);
				MapKey("^f", 1);
				MapKey("^a", 4);
				MapKey("^e", 5);
				MapKey("^delete", 39);
				MapKey("&backspace", 38);
			}
			else
			{
				MapKey("home", 10);
				MapKey("end", 11);
				MapKey("%left", 12);
				MapKey("%right", 13);
				MapKey("%up", 15);
				MapKey("%down", 14);
				MapKey("&left", 17);
				MapKey("&right", 16);
				MapKey("&up", 15);
				MapKey("&down", 14);
				MapKey("#&left", 32);
				MapKey("#&right", 33);
				MapKey("#&up", 34);
				MapKey("#&down", 35);
				MapKey("#%left", 28);
				MapKey("#%right", 29);
				MapKey("^delete", 39);
				MapKey("^backspace", 38);
				MapKey("%a", 43);
				MapKey("%x", 40);
				MapKey("%c", 41);
				MapKey("%v", 42);
				MapKey("#delete", 40);
				MapKey("^insert", 41);
				MapKey("#insert", 42);
			}
		}
	}
}
