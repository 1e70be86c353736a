using System;

namespace KorvoEngine
{
	// The clock of the GUI's repeat timing (held arrows, a held trough);
	// tests put their own in.
	public static class ApiClock
	{
		public delegate DateTime Source();
		public static Source source;

		public static DateTime localNow { get { return source != null ? source() : DateTime.Now; } }
	}

	// The drag of one slider or scrollbar thumb, kept per control id.
	public sealed class GUISliderDragState
	{
		internal float dragStartPosition;
		internal float dragStartValue;
		internal bool dragging;
	}

	// One slider or scrollbar for one event: thumb dragging, paging or
	// jumping on a trough press, repeat while the trough is held, drawing.
	internal struct GUISliderControl
	{
		private Rect position;
		private float sliderValue;
		private float thumbSpan;
		private float rangeStart;
		private float rangeEnd;
		private GUIStyle sliderStyle;
		private GUIStyle thumbStyle;
		private bool horizontal;
		private int id;
		private Rect cachedThumb;
		private bool hasCachedThumb;

		// The thumb takes presses in at least this many pixels each way.
		private const int kMinThumbHit = 12;

		public GUISliderControl(Rect position, float sliderValue, float thumbSpan, float rangeStart, float rangeEnd,
			GUIStyle sliderStyle, GUIStyle thumbStyle, bool horizontal, int id)
		{
			this.position = position;
			this.sliderValue = sliderValue;
			this.thumbSpan = thumbSpan;
			this.rangeStart = rangeStart;
			this.rangeEnd = rangeEnd;
			this.sliderStyle = sliderStyle;
			this.thumbStyle = thumbStyle;
			this.horizontal = horizontal;
			this.id = id;
			cachedThumb = new Rect();
			hasCachedThumb = false;
		}

		public float Process()
		{
			if (sliderStyle == null || thumbStyle == null) return sliderValue;
			switch (EventTypeForControl)
			{
				case EventType.MouseDown: return HandlePress();
				case EventType.MouseUp: return HandleRelease();
				case EventType.MouseDrag: return HandleDrag();
				case EventType.Repaint: return HandleRepaint();
			}
			return sliderValue;
		}

		private EventType EventTypeForControl { get { return ActiveEvent.TypeForControl(id); } }
		private Event ActiveEvent { get { return Event.currentEvent; } }
		private bool HasEmptyRange { get { return rangeStart == rangeEnd; } }
		private bool CanPage { get { return thumbSpan != 0 && GUI.usePageScrollbars; } }

		private float PointerOffset
		{
			get
			{
				Vector2 mouse = ActiveEvent.pointerPosition;
				return horizontal ? mouse.x - position.x : mouse.y - position.y;
			}
		}

		private float ThumbMinExtent
		{
			get
			{
				if (horizontal) return thumbStyle.fixedWidth != 0 ? thumbStyle.fixedWidth : (float)thumbStyle.padding.horizontalTotal;
				return thumbStyle.fixedHeight != 0 ? thumbStyle.fixedHeight : (float)thumbStyle.padding.verticalTotal;
			}
		}

		private float PixelsPerUnit
		{
			get
			{
				RectInsets p = sliderStyle.padding;
				if (horizontal) return (position.width - (float)p.horizontalTotal - ThumbMinExtent) / (rangeEnd - rangeStart);
				return (position.height - (float)p.verticalTotal - ThumbMinExtent) / (rangeEnd - rangeStart);
			}
		}

		private float RangeLow { get { return Mathf.Min(rangeStart, rangeEnd); } }
		private float RangeHigh { get { return Mathf.Max(rangeStart, rangeEnd) - thumbSpan; } }
		private float ClampToRange(float v) { return Mathf.Clamp(v, RangeLow, RangeHigh); }
		private float ClampedValue { get { return ClampToRange(sliderValue); } }

		private Rect ThumbArea
		{
			get
			{
				if (!hasCachedThumb)
				{
					cachedThumb = horizontal ? ThumbAreaHorizontal() : ThumbAreaVertical();
					hasCachedThumb = true;
				}
				return cachedThumb;
			}
		}

		private Rect ThumbAreaHorizontal()
		{
			RectInsets p = sliderStyle.padding;
			float v = ClampedValue;
			float k = PixelsPerUnit;
			float t = ThumbMinExtent;
			if (rangeStart < rangeEnd)
				return new Rect((v - rangeStart) * k + position.x + p.left, position.y + p.top, thumbSpan * k + t,
					position.height - (float)p.verticalTotal);
			return new Rect((v + thumbSpan - rangeStart) * k + position.x + p.left, position.y, thumbSpan * -k + t, position.height);
		}

		private Rect ThumbAreaVertical()
		{
			RectInsets p = sliderStyle.padding;
			float v = ClampedValue;
			float k = PixelsPerUnit;
			float t = ThumbMinExtent;
			if (rangeStart < rangeEnd)
				return new Rect(position.x + p.left, (v - rangeStart) * k + position.y + p.top,
					position.width - (float)p.horizontalTotal, thumbSpan * k + t);
			return new Rect(position.x + p.left, (v + thumbSpan - rangeStart) * k + position.y + p.top,
				position.width - (float)p.horizontalTotal, thumbSpan * -k + t);
		}

		private Rect ThumbHitArea
		{
			get
			{
				Rect r = ThumbArea;
				float min = kMinThumbHit;
				if (r.width < min)
				{
					r.x -= (min - r.width) / 2;
					r.width = min;
				}
				if (r.height < min)
				{
					r.y -= (min - r.height) / 2;
					r.height = min;
				}
				return r;
			}
		}

		private float ValueUnderPointer
		{
			get
			{
				Rect thumb = ThumbArea;
				float extent = horizontal ? thumb.width : thumb.height;
				return (PointerOffset - extent * 0.5f) / PixelsPerUnit + rangeStart - thumbSpan * 0.5f;
			}
		}

		private float ThumbEndOffset
		{
			get
			{
				Rect thumb = ThumbArea;
				return horizontal ? thumb.xMax - position.x : thumb.yMax - position.y;
			}
		}

		private float PagedValue
		{
			get
			{
				float sign = rangeEnd >= rangeStart || float.IsNaN(rangeEnd) || float.IsNaN(rangeStart) ? 1 : -1;
				float step = thumbSpan * sign * 0.9f;
				return ClampToRange(PointerOffset > ThumbEndOffset ? sliderValue + step : sliderValue - step);
			}
		}

		private int TroughSideOfPointer
		{
			get
			{
				Vector2 mouse = ActiveEvent.pointerPosition;
				Rect thumb = ThumbArea;
				return horizontal ? (mouse.x > thumb.x ? 1 : -1) : (mouse.y > thumb.y ? 1 : -1);
			}
		}

		private GUISliderDragState DragState
		{
			get { return (GUISliderDragState)GUIUtility.GetControlState(typeof(GUISliderDragState), id); }
		}

		private void BeginDrag(float v)
		{
			GUISliderDragState drag = DragState;
			drag.dragStartPosition = PointerOffset;
			drag.dragStartValue = v;
			drag.dragging = true;
		}

		private float HandlePress()
		{
			Vector2 mouse = ActiveEvent.pointerPosition;
			if (!position.Contains(mouse) || HasEmptyRange) return sliderValue;
			GUI.troughRepeatSide = 0;
			GUIUtility.pressedControl = id;
			ActiveEvent.MarkUsed();
			if (ThumbHitArea.Contains(mouse))
			{
				BeginDrag(ClampedValue);
				return sliderValue;
			}
			GUI.valueChanged = true;
			if (CanPage)
			{
				DragState.dragging = false;
				GUI.nextRepeatTime = ApiClock.localNow.AddMilliseconds(250);
				GUI.troughRepeatSide = TroughSideOfPointer;
				return PagedValue;
			}
			float v = ValueUnderPointer;
			BeginDrag(v);
			return ClampToRange(v);
		}

		private float HandleDrag()
		{
			if (GUIUtility.pressedControl != id) return sliderValue;
			GUISliderDragState drag = DragState;
			if (!drag.dragging) return sliderValue;
			GUI.valueChanged = true;
			ActiveEvent.MarkUsed();
			float moved = PointerOffset - drag.dragStartPosition;
			return ClampToRange(drag.dragStartValue + moved / PixelsPerUnit);
		}

		private float HandleRelease()
		{
			if (GUIUtility.pressedControl == id)
			{
				ActiveEvent.MarkUsed();
				GUIUtility.pressedControl = 0;
			}
			return sliderValue;
		}

		private float HandleRepaint()
		{
			sliderStyle.Draw(position, GUIControlContent.none, id);
			thumbStyle.Draw(ThumbArea, GUIControlContent.none, id);
			Vector2 mouse = ActiveEvent.pointerPosition;
			if (GUIUtility.pressedControl != id || !position.Contains(mouse) || HasEmptyRange) return sliderValue;
			if (ThumbArea.Contains(mouse))
			{
				if (GUI.troughRepeatSide != 0) GUIUtility.pressedControl = 0;
				return sliderValue;
			}
			GUI.InternalRepaintEditorWindow();
			DateTime now = ApiClock.localNow;
			if (now < GUI.nextRepeatTime) return sliderValue;
			if (TroughSideOfPointer != GUI.troughRepeatSide) return sliderValue;
			GUI.nextRepeatTime = now.AddMilliseconds(30);
			if (CanPage)
			{
				DragState.dragging = false;
				GUI.valueChanged = true;
				return PagedValue;
			}
			return ClampedValue;
		}
	}

	// Sliders and scrollbars.
	public sealed partial class GUI
	{
		// A styled scrollbar finds its parts under its name followed by these.
		internal const string kThumbSuffix = "thumb";
		internal const string kLeftButtonSuffix = "leftbutton";
		internal const string kRightButtonSuffix = "rightbutton";
		internal const string kUpButtonSuffix = "upbutton";
		internal const string kDownButtonSuffix = "downbutton";

		public static float HorizontalSliderControl(Rect position, float value, float leftValue, float rightValue)
		{
			GUISkin skin = SkinForShortForm();
			return HorizontalSliderControl(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
		}

		public static float HorizontalSliderControl(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(sliderHint, 0, position);
			return SliderCore(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
		}

		public static float VerticalSliderControl(Rect position, float value, float topValue, float bottomValue)
		{
			GUISkin skin = SkinForShortForm();
			return VerticalSliderControl(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
		}

		public static float VerticalSliderControl(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(sliderHint, 0, position);
			return SliderCore(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
		}

		internal static float SliderCore(Rect position, float value, float size, float start, float end,
			GUIStyle sliderStyle, GUIStyle thumbStyle, bool horizontal, int id)
		{
			GUIUtility.RequireGUIPass();
			return new GUISliderControl(position, value, size, start, end, sliderStyle, thumbStyle, horizontal, id).Process();
		}

		public static float HorizontalScrollbarControl(Rect position, float value, float size, float leftValue, float rightValue)
		{
			GUISkin skin = SkinForShortForm();
			return ScrollbarCore(position, value, size, leftValue, rightValue, skin.horizontalScrollbar,
				skin.horizontalScrollbarThumb, skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton, true);
		}

		public static float HorizontalScrollbarControl(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
		{
			GUISkin skin = SkinForShortForm();
			return ScrollbarCore(position, value, size, leftValue, rightValue, style, skin.GetStyle(style.name + kThumbSuffix),
				skin.GetStyle(style.name + kLeftButtonSuffix), skin.GetStyle(style.name + kRightButtonSuffix), true);
		}

		public static float VerticalScrollbarControl(Rect position, float value, float size, float topValue, float bottomValue)
		{
			GUISkin skin = SkinForShortForm();
			return ScrollbarCore(position, value, size, topValue, bottomValue, skin.verticalScrollbar,
				skin.verticalScrollbarThumb, skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton, false);
		}

		public static float VerticalScrollbarControl(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
		{
			GUISkin skin = SkinForShortForm();
			return ScrollbarCore(position, value, size, topValue, bottomValue, style, skin.GetStyle(style.name + kThumbSuffix),
				skin.GetStyle(style.name + kUpButtonSuffix), skin.GetStyle(style.name + kDownButtonSuffix), false);
		}

		internal static float ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue,
			GUIStyle style, GUIStyle thumbStyle, GUIStyle leftButton, GUIStyle rightButton, bool horizontal)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(sliderHint, 2, position);
			Rect trough, low, high;
			if (horizontal)
			{
				trough = new Rect(position.x + leftButton.fixedWidth, position.y,
					position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
				low = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
				high = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
			}
			else
			{
				trough = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
					position.height - leftButton.fixedHeight - rightButton.fixedHeight);
				low = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
				high = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
			}
			value = SliderCore(trough, value, size, leftValue, rightValue, style, thumbStyle, horizontal, id);
			bool wasMouseUp = current.rawType == EventType.MouseUp;
			double sign = leftValue < rightValue ? 1 : -1;
			if (ScrollbarArrowRepeat(id, low, leftButton)) value = (float)(value - scrollStepSize * sign);
			if (ScrollbarArrowRepeat(id, high, rightButton)) value = (float)(value + scrollStepSize * sign);
			if (wasMouseUp && current.rawType == EventType.Used) repeatScrollerID = 0;
			if (leftValue < rightValue) return ClampLowerFirst(value, leftValue, rightValue - size);
			return ClampLowerFirst(value, rightValue, leftValue - size);
		}

		// A thumb larger than its range crosses the bounds: the lower one wins.
		private static float ClampLowerFirst(float value, float low, float high)
		{
			return Mathf.Max(low, Mathf.Min(value, high));
		}

		internal static bool ScrollbarArrowRepeat(int scrollbarID, Rect position, GUIStyle style)
		{
			bool held = HoldButtonControl(position, GUIControlContent.none, style, 2);
			if (!held) return false;
			bool result = false;
			int previous = repeatScrollerID;
			repeatScrollerID = scrollbarID;
			DateTime now = ApiClock.localNow;
			if (previous == scrollbarID)
			{
				if (now >= s_NextRepeatTime)
				{
					result = true;
					s_Changed = true;
					s_NextRepeatTime = now.AddMilliseconds(30);
				}
			}
			else
			{
				result = true;
				s_Changed = true;
				s_NextRepeatTime = now.AddMilliseconds(250);
			}
			if (current.rawType == EventType.Repaint) InternalRepaintEditorWindow();
			return result;
		}
	}
}
