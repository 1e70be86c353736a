using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The text editor's operations on small texts.
	public class GUITextEditTests : IDisposable
	{
		string buffer = "";

		public GUITextEditTests()
		{
			CopyBuffer.Install(delegate { return buffer; }, delegate(string text) { buffer = text; });
		}

		public void Dispose() { CopyBuffer.Install(null, null); }

		static GUITextEditState Editor(string text, int cursor, int select)
		{
			GUITextEditState editor = new GUITextEditState();
			editor.content.text = text;
			editor.cursorIndex = cursor;
			editor.selectIndex = select;
			return editor;
		}

		delegate bool Operation(GUITextEditState editor);

		struct Case
		{
			public string what, text;
			public int cursor, select;
			public Operation operation;
			public bool result;
			public string after;
			public int cursorAfter, selectAfter;
			public Case(string what, string text, int cursor, int select, Operation operation, bool result,
				string after, int cursorAfter, int selectAfter)
			{
				this.what = what;
				this.text = text;
				this.cursor = cursor;
				this.select = select;
				this.operation = operation;
				this.result = result;
				this.after = after;
				this.cursorAfter = cursorAfter;
				this.selectAfter = selectAfter;
			}
		}

		public void TestEditingOperationsChangeTheTextAndTheSelection()
		{
			Case[] cases = {
				new Case("backspace at 0", "abc", 0, 0, e => e.Backspace(), false, "abc", 0, 0),
				new Case("backspace", "abc", 2, 2, e => e.Backspace(), true, "ac", 1, 1),
				new Case("backspace over a selection", "abcdef", 1, 4, e => e.Backspace(), true, "aef", 1, 1),
				new Case("delete at the end", "abc", 3, 3, e => e.Delete(), false, "abc", 3, 3),
				new Case("delete", "abc", 0, 0, e => e.Delete(), true, "bc", 0, 0),
				new Case("word back from the end", "abc def", 7, 7, e => e.DeleteWordBack(), true, "abc ", 4, 4),
				new Case("word back after the space", "abc def", 4, 4, e => e.DeleteWordBack(), true, "def", 0, 0),
				new Case("word forward", "abc def", 0, 0, e => e.DeleteWordForward(), true, "def", 0, 0),
				new Case("replace the selection", "abcdef", 4, 1, e => { e.ReplaceSelection("XY"); return true; }, true, "aXYef", 3, 3),
				new Case("select the current word", "hello world", 2, 2, e => { e.SelectCurrentWord(); return true; }, true, "hello world", 5, 0),
				new Case("select all", "abc", 1, 1, e => { e.SelectAll(); return true; }, true, "abc", 0, 3),
				new Case("left ends a selection at its start", "abcdef", 4, 1, e => { e.MoveLeft(); return true; }, true, "abcdef", 1, 1),
				new Case("right ends a selection at its end", "abcdef", 1, 4, e => { e.MoveRight(); return true; }, true, "abcdef", 4, 4),
				new Case("word right", "abc def", 0, 0, e => { e.MoveWordRight(); return true; }, true, "abc def", 3, 3),
				new Case("text end", "abc\ndef", 1, 1, e => { e.MoveTextEnd(); return true; }, true, "abc\ndef", 7, 7),
				new Case("paragraph forward", "abc\ndef\nghi", 1, 1, e => { e.MoveParagraphForward(); return true; }, true, "abc\ndef\nghi", 3, 3),
				new Case("select right", "abc", 1, 1, e => { e.SelectRight(); return true; }, true, "abc", 2, 1),
			};
			foreach (Case c in cases)
			{
				GUITextEditState editor = Editor(c.text, c.cursor, c.select);
				Check.Equal(c.result, c.operation(editor), c.what + ": result");
				Check.Equal(c.after, editor.content.text, c.what + ": text");
				Check.Equal(c.cursorAfter, editor.cursorIndex, c.what + ": cursor");
				Check.Equal(c.selectAfter, editor.selectIndex, c.what + ": select");
			}
		}

		public void TestUnitsAndWordsEndWhereTheCharacterClassesChange()
		{
			GUITextEditState editor = Editor("abc  def", 0, 0);
			Check.Equal(5, editor.FindEndOfNextUnit(0), "the word and the run of spaces");
			Check.Equal(5, editor.FindEndOfNextUnit(3), "from a space");
			Check.Equal(8, editor.FindEndOfNextUnit(8), "at the end");
			Check.Equal(2, Editor("a\tb", 0, 0).FindEndOfNextUnit(1), "a tab moves by one");
			Check.Equal(1, Editor("..", 0, 0).FindPreviousWordStart(2), "two full stops from 2");
			Check.Equal(0, editor.FindStartOfPreviousUnit(3), "back over the word");
		}

		public void TestCopyCutPasteAndUndoGoThroughTheCopyBuffer()
		{
			buffer = "";
			GUITextEditState editor = Editor("hello", 5, 5);
			Check.True(!editor.CanPaste(), "an empty buffer");
			Check.True(!editor.Paste(), "pasting nothing");
			Check.Equal("hello", editor.content.text, "the text after pasting nothing");
			editor.selectIndex = 1;
			editor.Copy();
			Check.Equal("ello", buffer, "the copy");
			editor.SaveBackup();
			Check.True(editor.Cut(), "the cut");
			Check.Equal("h", editor.content.text, "after the cut");
			editor.cursorIndex = editor.selectIndex = 0;
			Check.True(editor.Paste(), "the paste");
			Check.Equal("elloh", editor.content.text, "after the paste");
			Check.Equal(4, editor.cursorIndex, "the cursor after the paste");
			editor.Undo();
			Check.Equal("hello", editor.content.text, "undo brings back the backup");
			Check.Equal(5, editor.cursorIndex, "undo's cursor");
			Check.Equal(1, editor.selectIndex, "undo's selection");
		}

		public void TestKeysFindTheirOperationsWhateverTheCapsLock()
		{
			string[] keys = { "left", "#left", "backspace", "delete", "^a", "^end" };
			string[] after = { "abcdef|2|2", "abcdef|2|3", "abdef|2|2", "abcef|3|3", "abcdef|0|0", "abcdef|6|6" };
			foreach (bool caps in new bool[] { false, true })
				for (int i = 0; i < keys.Length; ++i)
				{
					GUITextEditState editor = Editor("abcdef", 3, 3);
					Event e = Event.KeyboardEvent(keys[i]);
					if (caps) e.modifierKeys |= EventModifiers.CapsLock;
					EventModifiers before = e.modifierKeys;
					Check.True(editor.HandleKeyEvent(e), keys[i] + " is bound, caps " + caps);
					Check.Equal(after[i], editor.content.text + "|" + editor.cursorIndex + "|" + editor.selectIndex, keys[i] + ", caps " + caps);
					Check.Equal(before, e.modifierKeys, keys[i] + " keeps its modifiers");
				}
			Check.True(!Editor("abc", 0, 0).HandleKeyEvent(Event.KeyboardEvent("#^%q")), "an unbound key");
		}

		// A new editor has something to edit and draws no stray drop cursor.
		public void TestANewEditorStartsWithContentAStyleAndNoAltCursor()
		{
			GUITextEditState editor = new GUITextEditState();
			Check.Equal(-1, editor.altCursorIndex, "a new editor's alt cursor");
			Check.True(editor.content != null && editor.content.text == "", "a new editor has empty content");
			Check.Same(GUIStyle.none, editor.style, "a new editor's style");
			editor.MoveRight();
			Check.Equal(0, editor.cursorIndex, "moving in the empty text");
		}

		public void TestAParagraphDragBackwardsAnchorsAtTheOriginsParagraph()
		{
			int[] origins = { 2, 7 };
			int[] anchors = { 0, 5 };
			string[] selected = { "", "text\n" };
			for (int i = 0; i < origins.Length; ++i)
			{
				GUITextEditState editor = Editor("text\nmore", origins[i], origins[i]);
				editor.style = new GUIStyle();
				editor.position = new Rect(0, 0, 300, 200);
				editor.SetDragSelectsWholeUnits(true);
				editor.SetDragByParagraph(true);
				editor.SelectToPosition(new Vector2(-100, -100));
				Check.Equal(0, editor.cursorIndex, "the cursor at the text start, origin " + origins[i]);
				Check.Equal(anchors[i], editor.selectIndex, "the anchor, origin " + origins[i]);
				Check.Equal(selected[i], editor.SelectedText, "the selected text, origin " + origins[i]);
			}
		}
	}
}
