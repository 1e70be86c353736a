using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Text entry over the on-screen keyboard, driven directly: the test sets
	// the keyboard's text and closes it as the user would. They wait until
	// the input probe has recorded its frames, whose keyboard they share.
	public class GUITextEntryTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();
		static readonly Rect kFirst = new Rect(10, 10, 200, 30), kSecond = new Rect(10, 60, 200, 30);
		static readonly Vector2 kOnFirst = new Vector2(20, 20), kOnSecond = new Vector2(20, 70), kAway = new Vector2(400, 400);

		public void Dispose()
		{
			gui.Dispose();
		}

		IEnumerable Open()
		{
			while (InputProbe.Records.Count < InputTests.kRecordedFrames) yield return null;
			foreach (object step in gui.Open()) yield return step;
		}

		static GUITextEditState EditorOf(int id)
		{
			return (GUITextEditState)GUIUtility.QueryControlState(typeof(GUITextEditState), id);
		}

		public IEnumerator TestAPressOpensTheKeyboardRepaintsCopyItBackAndItsCompletionChangesTheValueOnce()
		{
			foreach (object step in Open()) yield return step;
			string text = "abc";
			bool multiline = false;
			Action body = delegate {
				text = multiline ? GUI.MultiLineText(kFirst, text) : GUI.SingleLineText(kFirst, text);
			};
			Event outside = gui.Pass(EventType.MouseDown, kAway, body);
			Check.Equal(EventType.MouseDown, outside.rawType, "a press outside is left alone");
			Check.Equal(0, GUIHarness.pressed, "and takes nothing");
			Event press = gui.Pass(EventType.MouseDown, kOnFirst, body);
			Check.Equal(EventType.Used, press.rawType, "the press is used");
			int id = GUIUtility.GetKeyboardControl();
			Check.True(id != 0 && id == GUIHarness.pressed, "the field takes the keyboard focus and the press");
			GUITextEditState editor = EditorOf(id);
			Check.True(editor.keyboard != null, "the keyboard opened");
			Check.Equal("abc", editor.keyboard.text, "with the field's text");
			Check.True(!editor.multiline, "a single-line field");
			iPhoneKeyboard keyboard = editor.keyboard;
			keyboard.text = "abcd";
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("abcd", text, "the repaint copies the keyboard's text");
			Check.True(!GUI.valueChanged, "no change until the keyboard is done");
			keyboard.text = "abcde";
			keyboard.active = false;
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("abcde", text, "the last text");
			Check.True(GUI.valueChanged, "completion changes the value");
			Check.True(editor.keyboard == null, "the field lets the keyboard go");
			gui.Pass(EventType.Repaint, kAway, body);
			Check.True(!GUI.valueChanged, "once");
			multiline = true;
			gui.Pass(EventType.MouseDown, kOnFirst, body);
			Check.True(EditorOf(id).multiline, "the multi-line field's editor");
			EditorOf(id).keyboard.active = false;
		}

		public IEnumerator TestAMaximumLengthCutsTheTextWhateverTheEvent()
		{
			foreach (object step in Open()) yield return step;
			string text = "abcdefgh";
			Action body = delegate { text = GUI.SingleLineText(kFirst, text, 5); };
			gui.Pass(EventType.Layout, kAway, body);
			Check.Equal("abcde", text, "five of eight on a layout");
			gui.Pass(EventType.MouseDown, kOnFirst, body);
			GUITextEditState editor = EditorOf(GUIUtility.GetKeyboardControl());
			editor.keyboard.text = "vwxyz123";
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("vwxyz", text, "the keyboard's text is cut too");
			editor.keyboard.active = false;
		}

		public IEnumerator TestPressingASecondFieldMovesTheKeyboardAndTheFirstKeepsItsText()
		{
			foreach (object step in Open()) yield return step;
			string first = "one", second = "two";
			Action body = delegate {
				first = GUI.SingleLineText(kFirst, first);
				second = GUI.SingleLineText(kSecond, second);
			};
			gui.Pass(EventType.MouseDown, kOnFirst, body);
			int firstID = GUIUtility.GetKeyboardControl();
			EditorOf(firstID).keyboard.text = "one!";
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("one!", first, "the first field follows its keyboard");
			gui.Pass(EventType.MouseDown, kOnSecond, body);
			int secondID = GUIUtility.GetKeyboardControl();
			Check.True(secondID != firstID, "the second field has the focus");
			Check.True(EditorOf(firstID).keyboard == null, "the first field dropped its keyboard");
			iPhoneKeyboard keyboard = EditorOf(secondID).keyboard;
			Check.Equal("two", keyboard.text, "the keyboard shows the second field's text");
			keyboard.text = "two?";
			keyboard.active = false;
			GUI.valueChanged = false;
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("one!", first, "the first keeps the text of its last repaint");
			Check.Equal("two?", second, "the second takes the keyboard's");
		}

		public IEnumerator TestAMaskedFieldShowsTheMaskTypesTheRealTextAndAnswersOnlyWhenDone()
		{
			foreach (object step in Open()) yield return step;
			string secret = "pass";
			bool changedBefore = false, changedAfter = false;
			Action body = delegate {
				GUI.valueChanged = changedBefore;
				secret = GUI.MaskedText(kFirst, secret, '*');
				changedAfter = GUI.valueChanged;
			};
			changedBefore = true;
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("pass", secret, "a repaint answers the real text");
			Check.True(changedAfter, "a change before the call stays");
			changedBefore = false;
			gui.Pass(EventType.MouseDown, kOnFirst, body);
			GUITextEditState editor = EditorOf(GUIUtility.GetKeyboardControl());
			Check.Equal("pass", editor.keyboard.text, "the keyboard gets the real text");
			editor.keyboard.text = "pass12";
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("pass", secret, "typing is not answered before the end");
			Check.True(!changedAfter, "nor changes the value");
			// What the field drew: the shared text-and-image scratch content.
			GUIControlContent drawn = GUIHarness.Get<GUIControlContent>(typeof(GUIControlContent), "s_TextImage");
			Check.Equal("******", drawn.text, "the field draws one mask character per typed unit, never the text");
			editor.keyboard.active = false;
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("pass12", secret, "the completed text");
			Check.True(changedAfter, "completion changes the value");
		}

		// Pressing another field while a masked one types loses nothing: the
		// masked field reports what was typed at its next call.
		public IEnumerator TestAMaskedFieldLeftForAnotherFieldReportsWhatWasTyped()
		{
			foreach (object step in Open()) yield return step;
			string secret = "old", plain = "plain";
			bool changed = false;
			Action body = delegate {
				GUI.valueChanged = false;
				secret = GUI.MaskedText(kFirst, secret, '*');
				changed = GUI.valueChanged;
				plain = GUI.SingleLineText(kSecond, plain);
			};
			gui.Pass(EventType.MouseDown, kOnFirst, body);
			EditorOf(GUIUtility.GetKeyboardControl()).keyboard.text = "new";
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("old", secret, "still typing");
			gui.Pass(EventType.MouseDown, kOnSecond, body);
			iPhoneKeyboard keyboard = EditorOf(GUIUtility.GetKeyboardControl()).keyboard;
			gui.Pass(EventType.Repaint, kAway, body);
			Check.Equal("new", secret, "the masked field answers what was typed");
			Check.True(changed, "as a change");
			gui.Pass(EventType.Repaint, kAway, body);
			Check.True(!changed, "once");
			keyboard.active = false;
		}
	}
}
