using System;

namespace KorvoEngine
{
	// The state of one scroll view, kept per control id.
	public sealed class GUIScrollViewRecord
	{
		public Rect position;
		public Rect visibleRect;
		public Vector2 scrollPosition;
		public bool apply;
		public Rect revealRect;
		// Where the contents' origin lies on the screen while the view is open.
		internal Vector2 contentOrigin;

		// Scrolls just enough that r becomes visible, from the next opening.
		public void RevealRect(Rect r)
		{
			revealRect = r;
			float left = visibleRect.x + scrollPosition.x;
			float top = visibleRect.y + scrollPosition.y;
			if (visibleRect.width + left < r.xMax) scrollPosition.x += r.xMax - (visibleRect.width + left);
			if (r.x < left) scrollPosition.x -= left - r.x;
			if (visibleRect.height + top < r.yMax) scrollPosition.y += r.yMax - (visibleRect.height + top);
			if (r.y < top) scrollPosition.y -= top - r.y;
			apply = true;
		}
	}

	// Groups and scroll views: everything between the open and the close is
	// drawn in the group's coordinates and clipped to it.
	public sealed partial class GUI
	{
		public static void OpenGroup(Rect position) { OpenGroup(position, GUIControlContent.none, GUIStyle.none); }
		public static void OpenGroup(Rect position, string text) { OpenGroup(position, GUIControlContent.TempText(text), GUIStyle.none); }
		public static void OpenGroup(Rect position, Texture image) { OpenGroup(position, GUIControlContent.TempImage(image), GUIStyle.none); }
		public static void OpenGroup(Rect position, GUIControlContent content) { OpenGroup(position, content, GUIStyle.none); }
		public static void OpenGroup(Rect position, GUIStyle style) { OpenGroup(position, GUIControlContent.none, style); }
		public static void OpenGroup(Rect position, string text, GUIStyle style) { OpenGroup(position, GUIControlContent.TempText(text), style); }
		public static void OpenGroup(Rect position, Texture image, GUIStyle style) { OpenGroup(position, GUIControlContent.TempImage(image), style); }

		public static void OpenGroup(Rect position, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(groupHint, 2);
			if (content != GUIControlContent.none || style != GUIStyle.none)
			{
				if (current.eventType == EventType.Repaint) style.Draw(position, content, id);
				else if (position.Contains(current.pointerPosition)) GUIUtility.SetMouseUsed(true);
			}
			GUIClip.PushRect(position);
		}

		public static void CloseGroup()
		{
			GUIClip.Pop(current);
		}

		public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
		{
			GUISkin skin = SkinForShortForm();
			return OpenScrollView(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
		}

		public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
		{
			GUISkin skin = SkinForShortForm();
			return OpenScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
		}

		public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
		{
			GUISkin skin = SkinForShortForm();
			return OpenScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.scrollView);
		}

		public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
		{
			GUISkin skin = SkinForShortForm();
			return OpenScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, skin.scrollView);
		}

		public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
			bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(scrollViewHint, 2);
			GUIScrollViewRecord record = (GUIScrollViewRecord)GUIUtility.GetControlState(typeof(GUIScrollViewRecord), id);
			if (record.apply)
			{
				scrollPosition = record.scrollPosition;
				record.apply = false;
			}
			GUIStyle h = horizontalScrollbar;
			GUIStyle v = verticalScrollbar;
			record.position = position;
			record.scrollPosition = scrollPosition;
			record.visibleRect = new Rect(viewRect.x, viewRect.y, position.width - v.fixedWidth + v.margin.left,
				position.height - h.fixedHeight + h.margin.top);
			scrollViewStates.Push(record);
			Rect clip = position;
			Event e = current;
			EventType type = e.eventType;
			if (type == EventType.Layout)
			{
				GUIUtility.AllocateControlID(sliderHint, 2);
				GUIUtility.AllocateControlID(holdButtonHint, 2);
				GUIUtility.AllocateControlID(holdButtonHint, 2);
				GUIUtility.AllocateControlID(sliderHint, 2);
				GUIUtility.AllocateControlID(holdButtonHint, 2);
				GUIUtility.AllocateControlID(holdButtonHint, 2);
			}
			else if (type != EventType.Used)
			{
				bool needH = alwaysShowHorizontal;
				bool needV = alwaysShowVertical;
				if (needH || clip.width < viewRect.width)
				{
					clip.height -= h.fixedHeight + h.margin.top;
					needH = true;
				}
				if (needV || clip.height < viewRect.height)
				{
					clip.width -= v.fixedWidth + v.margin.left;
					needV = true;
					if (!needH && clip.width < viewRect.width)
					{
						clip.height -= h.fixedHeight + h.margin.top;
						needH = true;
					}
				}
				if (type == EventType.Repaint && background != GUIStyle.none)
					background.Draw(position, position.Contains(e.pointerPosition), false, needH && needV, false);
				if (needH && h != GUIStyle.none)
				{
					scrollPosition.x = HorizontalScrollbarControl(new Rect(position.x, position.yMax - h.fixedHeight, clip.width, h.fixedHeight),
						scrollPosition.x, clip.width, 0, viewRect.width, h);
				}
				else
				{
					TakeScrollbarIDs();
					scrollPosition.x = 0;
				}
				if (needV)
				{
					scrollPosition.y = VerticalScrollbarControl(new Rect(clip.width + position.x + v.margin.left, clip.y, v.fixedWidth, clip.height),
						scrollPosition.y, clip.height, 0, viewRect.height, v);
				}
				else
				{
					TakeScrollbarIDs();
					scrollPosition.y = 0;
				}
			}
			GUIClip.PushRectScrolled(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)));
			record.contentOrigin = GUIClip.Unclip(Vector2.zero);
			return scrollPosition;
		}

		private static void TakeScrollbarIDs()
		{
			GUIUtility.AllocateControlID(sliderHint, 2);
			GUIUtility.AllocateControlID(holdButtonHint, 2);
			GUIUtility.AllocateControlID(holdButtonHint, 2);
		}

		public static void CloseScrollView()
		{
			GUIScrollViewRecord record = scrollViewStates.Peek();
			GUIUtility.RequireGUIPass();
			GUIClip.Pop(current);
			scrollViewStates.Pop();
			Event e = current;
			if (e.eventType == EventType.ScrollWheel && record.position.Contains(e.pointerPosition))
			{
				record.scrollPosition += e.pointerDelta * 20f;
				record.apply = true;
				e.MarkUsed();
			}
		}

		public static GUIScrollViewRecord CurrentScrollViewState()
		{
			return scrollViewStates.Count == 0 ? null : scrollViewStates.Peek();
		}

		// Scrolls the innermost open scroll view so that the rectangle shows;
		// nothing without an open view. The record compares in the contents'
		// coordinates: the rectangle goes to the screen and back into them.
		public static void RevealRect(Rect rect)
		{
			GUIScrollViewRecord record = CurrentScrollViewState();
			if (record == null) return;
			Rect screen = GUIClip.Unclip(rect);
			record.RevealRect(new Rect(screen.x - record.contentOrigin.x, screen.y - record.contentOrigin.y, screen.width, screen.height));
		}
	}
}
