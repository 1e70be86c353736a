using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Layout groups measured and placed by hand, and the layout pass of a
	// script's GUI method.
	public class GUILayoutTests : IDisposable
	{
		readonly GUIHarness gui = new GUIHarness();

		public void Dispose() { gui.Dispose(); }

		static GUIStyle Style(bool stretch, int marginLeft, int marginRight)
		{
			GUIStyle style = new GUIStyle();
			style.stretchWidth = stretch;
			style.stretchHeight = false;
			style.margin.left = marginLeft;
			style.margin.right = marginRight;
			return style;
		}

		static GUILayoutItem Item(float min, float max, GUIStyle style)
		{
			return new GUILayoutItem(min, max, 20, 20, style);
		}

		static GUILayoutContainer Row(params GUILayoutItem[] items)
		{
			GUILayoutContainer row = new GUILayoutContainer();
			row.isVertical = false;
			foreach (GUILayoutItem item in items) row.AddItem(item);
			return row;
		}

		static void Place(GUILayoutContainer group, float width)
		{
			group.MeasureWidth();
			group.PlaceHorizontally(0, width);
		}

		public void TestARowSharesItsSpareWidthByStretch()
		{
			GUIStyle fixedSize = Style(false, 0, 0), stretching = Style(true, 0, 0);
			GUILayoutItem a = Item(50, 100, fixedSize), b = Item(50, 100, fixedSize);
			Place(Row(a, b), 300);
			Check.Equal(new Rect(0, 0, 100, 0).width, a.rect.width, "first of two unstretched");
			Check.Equal(100f, b.rect.width, "second of two unstretched");
			Check.Equal(100f, b.rect.x, "second starts after the first");
			a = Item(50, 100, fixedSize);
			b = Item(50, 100, stretching);
			Place(Row(a, b), 300);
			Check.Equal(100f, a.rect.width, "the unstretched child keeps its maximum");
			Check.Equal(200f, b.rect.width, "the stretching child takes the spare 100");
			// A flexible gap's share of 10000 against a child's 1.
			a = Item(40, 40, stretching);
			GUILayoutItem gap = new GUILayoutItem(0, 0, 0, 0, GUILayoutEngine.GetGapStyle());
			gap.stretchWidth = 10000;
			b = Item(40, 40, stretching);
			Place(Row(a, gap, b), 300);
			Check.True(b.rect.xMax > 299 && b.rect.xMax <= 300, "the last child ends at the right edge, at " + b.rect.xMax);
			Check.True(a.rect.width < 41, "the first child gets almost nothing more, " + a.rect.width);
		}

		public void TestMarginsCollapseToTheLargerAcrossGapsAndSpacingCountsOncePerGapBetweenChildren()
		{
			GUILayoutItem a = Item(40, 40, Style(false, 0, 6)), b = Item(40, 40, Style(false, 3, 0));
			Place(Row(a, b), 200);
			Check.Equal(6f, b.rect.x - a.rect.xMax, "right margin 6 against left margin 3");
			a = Item(40, 40, Style(false, 0, 6));
			b = Item(40, 40, Style(false, 3, 0));
			GUILayoutItem gap = new GUILayoutItem(10, 10, 0, 0, GUILayoutEngine.GetGapStyle());
			gap.stretchWidth = 0;
			Place(Row(a, gap, b), 200);
			Check.Equal(6f, b.rect.x - gap.rect.xMax, "the margin carries over the gap to the second child");
			// Three children of 10 and one 7-pixel gap with spacing 5: the
			// spacing counts between the three children only.
			GUIStyle plain = Style(false, 0, 0);
			GUILayoutItem gap7 = new GUILayoutItem(7, 7, 0, 0, GUILayoutEngine.GetGapStyle());
			gap7.stretchWidth = 0;
			GUILayoutContainer spaced = Row(Item(10, 10, plain), gap7, Item(10, 10, plain), Item(10, 10, plain));
			spaced.spacing = 5;
			spaced.MeasureWidth();
			Check.Equal(30f + 7f + 2 * 5f, spaced.minWidth, "the measured width of the spaced row");
		}

		public void TestAColumnTakesItsChildrensSmallestMarginAsItsOwn()
		{
			GUILayoutContainer column = new GUILayoutContainer();
			column.AddItem(Item(40, 40, Style(false, 4, 0)));
			column.AddItem(Item(40, 40, Style(false, 2, 0)));
			column.MeasureWidth();
			Check.Equal(42f, column.childMinWidth, "the children's width with the spare margin");
			Check.Equal(2, column.ownMargins.left, "the column's own left margin");
		}

		public void TestFixedAndMaximumWidthsKeepAGroupFromStretching()
		{
			GUIStyle fixed120 = Style(true, 0, 0);
			GUIHarness.SetField(fixed120, "m_FixedWidth", 120f);
			GUILayoutContainer group = new GUILayoutContainer();
			group.SetStyle(fixed120);
			group.AddItem(Item(300, 400, Style(true, 0, 0)));
			group.MeasureWidth();
			Check.Equal(120f, group.minWidth, "fixed 120: minimum");
			Check.Equal(120f, group.maxWidth, "fixed 120: maximum");
			Check.Equal(0, group.stretchWidth, "fixed 120 never stretches");
			GUILayoutContainer capped = new GUILayoutContainer();
			capped.ApplyConstraints(new GUILayoutConstraint[] { GUIAutoLayout.MaxWidthOption(80) });
			capped.AddItem(Item(10, 50, Style(true, 0, 0)));
			capped.MeasureWidth();
			Check.Equal(0, capped.stretchWidth, "a maximum width keeps the group unstretched after measuring");
		}

		public void TestRowsPlaceWholePixelsAndColumnsDoNot()
		{
			GUIStyle stretching = Style(true, 0, 0);
			GUILayoutItem[] cells = { Item(0, 0, stretching), Item(0, 0, stretching), Item(0, 0, stretching) };
			Place(Row(cells), 100);
			foreach (GUILayoutItem cell in cells)
				Check.Equal(Mathf.Round(cell.rect.width), cell.rect.width, "a row cell of " + cell.rect.width);
			GUILayoutContainer column = new GUILayoutContainer();
			GUILayoutItem child = Item(0, 0, stretching);
			column.AddItem(child);
			Place(column, 100f / 3);
			Check.Near(100f / 3, child.rect.width, 0.0001f, "a column's child keeps a fractional width");
		}

		public void TestAScrollContainerAsksLittleAndPlacesItsContentInFull()
		{
			GUISkin skin = GUIUtility.LoadBuiltinSkin(0);
			GUIScrollContainer scroll = new GUIScrollContainer();
			scroll.horizontalBarStyle = skin.horizontalScrollbar;
			scroll.verticalBarStyle = skin.verticalScrollbar;
			GUILayoutItem content = Item(500, 500, Style(false, 0, 0));
			scroll.AddItem(content);
			scroll.MeasureWidth();
			Check.Equal(32f, scroll.minWidth, "the minimum it asks of its parent");
			scroll.PlaceHorizontally(0, 200);
			Check.Equal(500f, content.rect.width, "the content's width");
			Check.True(scroll.needsHorizontalBar, "a horizontal bar is needed");
		}

		static readonly Rect kNoRect = new Rect(0, 0, 1, 1);

		public IEnumerator TestTheLayoutEventAndAUsedEventHandOutTheEmptyRect()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIStyle style = Style(false, 0, 0);
			Rect[] got = new Rect[3];
			int requests = 2;
			Action body = delegate {
				for (int i = 0; i < requests; ++i)
				{
					got[i] = GUILayoutEngine.GetRect(40, 40, 20, 20, style, null);
					if (i == 0 && Event.currentEvent.rawType == EventType.MouseDown) Event.currentEvent.MarkUsed();
				}
			};
			gui.Pass(new Event(EventType.Layout, new Vector2(5, 5)), body, true);
			Check.Equal(kNoRect, got[0], "the layout event's rect");
			requests = 3;
			gui.Pass(new Event(EventType.MouseDown, new Vector2(5, 5)), body, true);
			Check.Equal(40f, got[0].width, "the first request gets its place");
			Check.Equal(kNoRect, got[1], "after the event is used");
			Check.Equal(kNoRect, got[2], "a request past the layout's, after the event is used");
		}

		public IEnumerator TestARepaintAskingForMoreThanTheLayoutFails()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIStyle style = Style(false, 0, 0);
			int requests = 1;
			Action body = delegate {
				for (int i = 0; i < requests; ++i) GUILayoutEngine.GetRect(40, 40, 20, 20, style, null);
			};
			gui.Pass(new Event(EventType.Layout, kOutside), body, true);
			requests = 2;
			Check.Throws<ArgumentException>(delegate { gui.Pass(new Event(EventType.Repaint, kOutside), body, true); },
				"a second request the layout never saw");
		}

		static readonly Vector2 kOutside = new Vector2(900, 900);

		public IEnumerator TestAFixedAreaLaysItsRowOutInItsOwnRectangle()
		{
			foreach (object step in gui.Open()) yield return step;
			GUIStyle button = GUIUtility.LoadBuiltinSkin(0).button;
			Rect first = new Rect(), second = new Rect(), inner = new Rect();
			Action body = delegate {
				GUIAutoLayout.BeginFixedArea(new Rect(0, 0, 300, 100));
				GUIAutoLayout.BeginRow();
				first = GUILayoutEngine.GetRect(new GUIControlContent("a"), button, null);
				GUIAutoLayout.AddFlexibleGap();
				second = GUILayoutEngine.GetRect(new GUIControlContent("b"), button, null);
				GUIAutoLayout.EndRow();
				GUIAutoLayout.EndFixedArea();
				GUIAutoLayout.BeginFixedArea(new Rect(10, 20, 200, 100));
				inner = GUILayoutEngine.GetRect(0, 0, 0, 0, Style(true, 0, 0), null);
				GUIAutoLayout.EndFixedArea();
			};
			gui.Deliver(EventType.Repaint, kOutside, body);
			Check.True(Mathf.Abs(second.xMax - 300) <= 1, "the second button ends at the right edge, at " + second.xMax);
			Check.True(first.xMax < 100, "the first button keeps to its size, ending at " + first.xMax);
			Check.Equal(0f, inner.x, "the area's child starts at its group's left");
			Check.Equal(0f, inner.y, "the area's child starts at its group's top");
			Check.Equal(200f, inner.width, "the area's child fills its width");
		}
	}
}
