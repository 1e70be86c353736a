using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class InputTests
	{
		// The frames the clock and input checks read; tests that disturb the
		// frame sequence wait until they are recorded.
		internal const int kRecordedFrames = 40;

		static int FindPhase(TouchPhase phase)
		{
			for (int i = 0; i < InputProbe.Records.Count; ++i)
			{
				InputRecord r = InputProbe.Records[i];
				if (r.touchCount == 1 && r.touch.touchPhase == phase)
					return i;
			}
			throw new CheckFailure("no frame saw a touch " + phase);
		}

		// The input script's finger: down at (100, 200) points from the top
		// left, moved by (10, 20), lifted; the screen is 480 pixels high.
		public IEnumerator TestATouchIsSeenInUpdateAsTouchAndAsTheFirstMouseButton()
		{
			while (InputProbe.Records.Count < kRecordedFrames)
				yield return null;
			int began = FindPhase(TouchPhase.Began);
			InputRecord down = InputProbe.Records[began];
			Check.Near(new Vector3(100, 280, 0), new Vector3(down.touch.screenPoint.x, down.touch.screenPoint.y, 0), 0.001f, "began at");
			Check.Equal(0, down.touch.touchId, "finger id");
			Check.True(down.down && down.held && !down.up, "the first mouse button went down with the touch");
			Check.Near(new Vector3(100, 280, 0), down.mouse, 0.001f, "mouse position");
			Check.True(down.fire1 && down.mouseKey, "the touch holds the key \"mouse 0\" and so the axis Fire1");
			Check.True(!InputProbe.Records[began - 1].fire1 && !InputProbe.Records[began - 1].mouseKey, "nothing held before");
			InputRecord moved = InputProbe.Records[began + 1];
			Check.Equal(TouchPhase.Moved, moved.touch.touchPhase, "next frame");
			Check.Near(new Vector3(10, -20, 0), new Vector3(moved.touch.screenDelta.x, moved.touch.screenDelta.y, 0), 0.001f, "moved by");
			Check.True(moved.held && !moved.down, "held while moving");
			int ended = FindPhase(TouchPhase.Ended);
			Check.Equal(began + 2, ended, "ended two frames after it began");
			bool released = false;
			for (int i = ended; i < ended + 2 && i < InputProbe.Records.Count; ++i)
				released |= InputProbe.Records[i].up;
			Check.True(released, "the mouse button went up when the finger lifted");
			Check.Equal(0, InputProbe.Records[ended + 3].touchCount, "no touch afterwards");
		}

		public IEnumerator TestTheTiltOfTheInputScriptIsTheAcceleration()
		{
			while (InputProbe.Records.Count < kRecordedFrames)
				yield return null;
			Check.Near(new Vector3(0.25f, -0.5f, -0.75f), InputProbe.Records[kRecordedFrames - 1].acceleration, 1e-6f, "acceleration");
		}

		// Under --fixed-fps 30 every Update sees one more frame and 1/30 s more.
		public IEnumerator TestUpdateSeesTheFixedClockAdvanceOneFrameAtATime()
		{
			while (InputProbe.Records.Count < kRecordedFrames)
				yield return null;
			for (int i = 11; i < kRecordedFrames; ++i)
			{
				InputRecord before = InputProbe.Records[i - 1], now = InputProbe.Records[i];
				Check.Equal(before.frame + 1, now.frame, "frame count");
				Check.Near(1.0f / 30, now.deltaTime, 1e-5f, "delta time");
				Check.Near(before.time + 1.0f / 30, now.time, 1e-4f, "time");
			}
		}

		public IEnumerator TestTextTypedIntoTheKeyboardIsItsTextAndItsReturnKeyMakesItDone()
		{
			while (InputProbe.Records.Count < kRecordedFrames)
				yield return null;
			InputRecord first = InputProbe.Records[0], last = InputProbe.Records[kRecordedFrames - 1];
			Check.Equal("typed: ", first.keyboardText, "text before typing");
			Check.True(!first.keyboardDone, "not done before typing");
			Check.Equal("typed: hello", last.keyboardText, "text after typing");
			Check.True(last.keyboardDone, "done after the return key");
		}

		public void TestKeyQueriesCheckNamesAndCodes()
		{
			Check.True(!Input.QueryKeyDown(0), "code 0 is no key");
			Check.Throws<KorvoException>(() => Input.QueryKeyDown(530), "Invalid KeyCode enum.", "code 530");
			Check.Throws<KorvoException>(() => Input.QueryKeyDown(-1), "Invalid KeyCode enum.", "code -1");
			Check.Throws<KorvoException>(() => Input.QueryKey("no such key"), "Input Key named: no such key is unknown", "held");
			Check.Throws<KorvoException>(() => Input.QueryKeyUp(null), "Input Key named:  is unknown", "up, null name");
			Check.True(!Input.QueryKey("space") && !Input.QueryKeyUp("a") && !Input.QueryKeyDown(32), "untouched keys");
			Check.True(!Input.GetButton("Fire1") && !Input.GetButton(null), "untouched buttons");
		}

		public void TestMouseButtonsFarOutsideTheKeysAreNotHeld()
		{
			foreach (int button in new int[] { 7, 206, 207, 1000, -1, -324, int.MaxValue, int.MinValue })
			{
				Check.True(!Input.GetMouseButton(button), "held " + button);
				Check.True(!Input.GetMouseButtonDown(button), "down " + button);
				Check.True(!Input.GetMouseButtonUp(button), "up " + button);
			}
		}

		public void TestTouchIndicesOutsideTheTouchesRaise()
		{
			int count = Input.touchCount;
			Check.Throws<KorvoException>(() => Input.GetTouch(count), "Index out of bounds.", "the touch count");
			Check.Throws<KorvoException>(() => Input.GetTouch(-1), "Index out of bounds.", "-1");
			Touch[] all = Input.allTouches;
			Check.True(all != null && all.Length == count, "all touches");
		}

		public void TestTextAndCompositionAreEmptyWithoutTyping()
		{
			Check.Equal("", Input.inputString, "typed text");
			Check.Equal("", Input.compositionString, "composition");
			Check.True(Input.deviceOrientation >= DeviceOrientation.Unknown && Input.deviceOrientation <= DeviceOrientation.FaceDown, "orientation");
		}
	}
}
