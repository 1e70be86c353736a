using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Sliders, scrollbars and button grids, pass by pass, with the numbers
	// worked out by hand from the geometry.
	public class GUISliderTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();
		GUISkin copy;
		DateTime now = new DateTime(2020, 1, 1, 12, 0, 0);

		public void Dispose()
		{
			if (copy != null) KorvoEngine.Object.DestroyImmediate(copy);
			gui.Dispose();
		}

		static GUIStyle Trough()
		{
			GUIStyle style = new GUIStyle();
			style.name = "trough";
			return style;
		}

		static GUIStyle Thumb(float width)
		{
			GUIStyle style = new GUIStyle();
			GUIHarness.SetField(style, "m_FixedWidth", width);
			style.ApplyToCache();
			return style;
		}

		static readonly Rect kSlider = new Rect(10, 10, 200, 20);

		// One event on a 0..100 slider 200 pixels wide at (10, 10): k = 1.8
		// pixels a unit with a 20-pixel thumb.
		float Slide(EventType type, float x, float value, float thumbWidth, float start, float end)
		{
			GUIStyle trough = Trough();
			GUIStyle thumb = Thumb(thumbWidth);
			float result = float.NaN;
			gui.Pass(type, new Vector2(kSlider.x + x, 20), delegate {
				result = GUI.HorizontalSliderControl(kSlider, value, start, end, trough, thumb);
			});
			return result;
		}

		struct Press
		{
			public string what;
			public float x, value, thumb, start, end, result;
			public bool hot;
			public Press(string what, float x, float value, float thumb, float start, float end, float result, bool hot)
			{
				this.what = what;
				this.x = x;
				this.value = value;
				this.thumb = thumb;
				this.start = start;
				this.end = end;
				this.result = result;
				this.hot = hot;
			}
		}

		public IEnumerator TestASliderPressJumpsToTheFingerGrabsTheThumbOrIsRefused()
		{
			foreach (object step in gui.Open()) yield return step;
			Press[] presses = {
				new Press("trough at 110", 110, 0, 20, 0, 100, (110 - 10) / 1.8f, true),
				new Press("trough at 199, clamped", 199, 0, 20, 0, 100, 100, true),
				new Press("the thumb keeps the unclamped value", 190, 120, 20, 0, 100, 120, true),
				new Press("outside", 205 + 10, 30, 20, 0, 100, 30, false),
				new Press("an empty range", 110, 30, 20, 50, 50, 30, false),
				// A 5-pixel thumb at 0..5 takes presses from -3.5 to 8.5.
				new Press("inside the thumb's 12-pixel band", 8, 0, 5, 0, 100, 0, true),
				new Press("just past the band", 9, 0, 5, 0, 100, (9 - 2.5f) / 1.95f, true),
			};
			foreach (Press p in presses)
			{
				GUIHarness.pressed = 0;
				float result = Slide(EventType.MouseDown, p.x, p.value, p.thumb, p.start, p.end);
				Check.Near(p.result, result, 0.01f, p.what);
				Check.Equal(p.hot, GUIHarness.pressed != 0, p.what + ": hot");
			}
		}

		public IEnumerator TestADragMovesFromTheClampedValueAndAnotherControlsReleaseIsLeftAlone()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIHarness.pressed = 0;
			// The thumb of 120 sits clamped at 100, from 180 to 200.
			Check.Equal(120f, Slide(EventType.MouseDown, 190, 120, 20, 0, 100), "the press on the thumb");
			Check.Near(90f, Slide(EventType.MouseDrag, 190 - 18, 120, 20, 0, 100), 0.01f, "18 pixels back from 100");
			Check.Equal(100f, Slide(EventType.MouseDrag, 190 + 50, 120, 20, 0, 100), "past the end, clamped");
			Check.Equal(70f, Slide(EventType.MouseUp, 100, 70, 20, 0, 100), "the release returns the value");
			Check.Equal(0, GUIHarness.pressed, "the release frees the slider");
			GUIHarness.pressed = 12345;
			Check.Equal(70f, Slide(EventType.MouseUp, 100, 70, 20, 0, 100), "another control's release");
			Check.Equal(12345, GUIHarness.pressed, "the other control stays hot");
			Check.Equal(70f, Slide(EventType.MouseDrag, 150, 70, 20, 0, 100), "a drag of another control");
		}

		// The skin's scrollbar: 12-pixel arrows, so the trough is 200 wide
		// from x = 12 when the scrollbar is 224 wide.
		static readonly Rect kBar = new Rect(0, 0, 224, 20);

		float Scroll(EventType type, float x, float value, float size, float left, float right)
		{
			float result = float.NaN;
			gui.Pass(type, new Vector2(x, 10), delegate {
				result = GUI.HorizontalScrollbarControl(kBar, value, size, left, right);
			});
			return result;
		}

		public IEnumerator TestAScrollbarPagesByNineTenthsOfItsThumbAndClampsIntoItsRange()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIHarness.pressed = 0;
			Check.Equal(59f, Scroll(EventType.MouseDown, 211, 50, 10, 0, 100), "beyond the thumb end pages up");
			GUIHarness.pressed = 0;
			Check.Equal(41f, Scroll(EventType.MouseDown, 13, 50, 10, 0, 100), "before the thumb pages down");
			GUIHarness.pressed = 0;
			Check.Equal(41f, Scroll(EventType.MouseDown, 211, 50, 10, 100, 0), "reversed, beyond the end pages down");
			GUIHarness.pressed = 0;
			float[] given = { -5, 0, 50, 80, 95, 1000 };
			float[] kept = { 0, 0, 50, 80, 80, 80 };
			for (int i = 0; i < given.Length; ++i)
			{
				Check.Equal(kept[i], Scroll(EventType.Repaint, 500, given[i], 20, 0, 100), "0..100 size 20 given " + given[i]);
				Check.Equal(kept[i], Scroll(EventType.Repaint, 500, given[i], 20, 100, 0), "100..0 size 20 given " + given[i]);
			}
			// A thumb larger than the range: the lower bound wins.
			Check.Equal(0f, Scroll(EventType.Repaint, 500, 50, 150, 0, 100), "thumb past the range");
		}

		public IEnumerator TestAHeldArrowStepsAtOnceThenAfter250ThenEvery30Milliseconds()
		{
			foreach (object step in gui.Open()) yield return step;
			ApiClock.source = delegate { return now; };
			DateTime start = now;
			GUIHarness.pressed = 0;
			GUIHarness.Set(typeof(GUI), "repeatScrollerID", 0);
			float value = 50;
			const float kLowArrow = 5;
			value = Scroll(EventType.MouseDown, kLowArrow, value, 10, 0, 100);
			Check.Equal(50f, value, "the press itself does not step");
			int[] at = { 0, 100, 249, 250, 260, 280, 281 };
			float[] after = { 40, 40, 40, 30, 30, 20, 20 };
			for (int i = 0; i < at.Length; ++i)
			{
				now = start.AddMilliseconds(at[i]);
				value = Scroll(EventType.Repaint, kLowArrow, value, 10, 0, 100);
				Check.Equal(after[i], value, "repaint at " + at[i] + " ms");
			}
			now = start.AddMilliseconds(400);
			value = Scroll(EventType.MouseUp, kLowArrow, value, 10, 0, 100);
			Check.Equal(10f, value, "the release on the arrow is one more step");
			Check.Equal(0, GUIHarness.Get<int>(typeof(GUI), "repeatScrollerID"), "the used release resets the repeat");
			now = start.AddMilliseconds(401);
			value = Scroll(EventType.MouseDown, kLowArrow, value, 10, 0, 100);
			value = Scroll(EventType.Repaint, kLowArrow, value, 10, 0, 100);
			Check.Equal(0f, value, "a new press steps at once, clamped at 0");
			Scroll(EventType.MouseUp, kLowArrow, value, 10, 0, 100);
			// Reversed: the low arrow adds.
			value = 30;
			value = Scroll(EventType.MouseDown, kLowArrow, value, 20, 100, 0);
			value = Scroll(EventType.Repaint, kLowArrow, value, 20, 100, 0);
			Check.Equal(40f, value, "reversed low arrow");
			Scroll(EventType.MouseUp, 500, value, 20, 100, 0);
		}

		public IEnumerator TestTwoScrollbarsTakeTheDelayAfresh()
		{
			foreach (object step in gui.Open()) yield return step;
			ApiClock.source = delegate { return now; };
			GUIHarness.pressed = 0;
			Rect second = new Rect(0, 40, 224, 20);
			float a = 50, b = 50;
			Action both = delegate {
				a = GUI.HorizontalScrollbarControl(kBar, a, 10, 0, 100);
				b = GUI.HorizontalScrollbarControl(second, b, 10, 0, 100);
			};
			Vector2 onFirst = new Vector2(218, 10), onSecond = new Vector2(218, 50);
			gui.Pass(EventType.MouseDown, onFirst, both);
			gui.Pass(EventType.Repaint, onFirst, both);
			Check.Equal(60f, a, "first scrollbar's high arrow");
			gui.Pass(EventType.MouseUp, new Vector2(500, 500), both);
			now = now.AddMilliseconds(1);
			gui.Pass(EventType.MouseDown, onSecond, both);
			gui.Pass(EventType.Repaint, onSecond, both);
			Check.Equal(60f, b, "second scrollbar steps at once");
			now = now.AddMilliseconds(100);
			gui.Pass(EventType.Repaint, onSecond, both);
			Check.Equal(60f, b, "then waits its 250 milliseconds");
			Check.Equal(60f, a, "the first one stays put");
		}

		// A row of three whose segment styles have different margins:
		// gaps of max(2, 6) and max(4, 10), cells (300 - 16) / 3 wide,
		// snapped to 0..95, 101..195 and 205..300.
		int Row(EventType type, Vector2 mouse, int selected)
		{
			int result = -99;
			gui.Pass(type, mouse, delegate {
				GUI.currentSkin = copy;
				result = GUI.ButtonRowControl(new Rect(0, 0, 300, 30), selected, new string[] { "a", "b", "c" }, copy.GetStyle("seg"));
			});
			return result;
		}

		static GUIStyle Named(string name, int left, int right)
		{
			GUIStyle style = new GUIStyle();
			style.name = name;
			style.margin.left = left;
			style.margin.right = right;
			return style;
		}

		public IEnumerator TestAGridReleasePicksTheNearestCellUpToAbout3162PixelsAway()
		{
			foreach (object step in gui.Open()) yield return step;
			copy = (GUISkin)KorvoEngine.Object.Replicate(GUIUtility.LoadBuiltinSkin(0));
			GUIStyle[] customs = { Named("seg", 0, 0), Named("segleft", 0, 2), Named("segmid", 6, 4), Named("segright", 10, 0) };
			GUIHarness.SetField(copy, "m_CustomStyles", customs);
			float[] releaseX = { 50, 97, 99.5f, 150, 200, 202, 350, -40 };
			int[] picked = { 0, 0, 1, 1, 1, 2, 2, 0 };
			for (int i = 0; i < releaseX.Length; ++i)
			{
				GUIHarness.pressed = 0;
				Check.Equal(2, Row(EventType.MouseDown, new Vector2(150, 15), 2), "the press keeps the selection");
				Check.True(GUIHarness.pressed != 0, "the press makes the row hot");
				GUI.valueChanged = false;
				Check.Equal(picked[i], Row(EventType.MouseUp, new Vector2(releaseX[i], 15), 2), "release at x " + releaseX[i]);
				Check.True(GUI.valueChanged, "the release changes the value");
				Check.Equal(0, GUIHarness.pressed, "the release frees the row");
			}
			// Squared distance 3161^2 < 10^7 < 3163^2, below the 30-pixel row.
			float[] belowBy = { 3161, 3163 };
			int[] far = { 1, -1 };
			for (int i = 0; i < belowBy.Length; ++i)
			{
				Row(EventType.MouseDown, new Vector2(150, 15), 2);
				Check.Equal(far[i], Row(EventType.MouseUp, new Vector2(150, 30 + belowBy[i]), 2), belowBy[i] + " pixels below");
			}
			GUIHarness.pressed = 0;
			Check.Equal(2, Row(EventType.MouseDown, new Vector2(150, 40), 2), "a press under the row");
			Check.Equal(0, GUIHarness.pressed, "is not taken");
			Check.Equal(2, Row(EventType.MouseUp, new Vector2(150, 15), 2), "a release of nobody keeps the selection");
		}
	}
}
