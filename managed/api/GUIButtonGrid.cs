using System;

namespace KorvoEngine
{
	// Button rows and grids: one control, one id; the release selects the
	// cell under (or nearest to) the finger and the selected cell is drawn
	// "on" over the others.
	public sealed partial class GUI
	{
		// The names of a row's segment styles are the base style's name
		// followed by these.
		internal const string kFirstSegment = "left";
		internal const string kMiddleSegment = "mid";
		internal const string kLastSegment = "right";

		public static int ButtonRowControl(Rect position, int selected, string[] texts) { return ButtonRowControl(position, selected, GUIControlContent.TempTexts(texts), null); }
		public static int ButtonRowControl(Rect position, int selected, Texture[] images) { return ButtonRowControl(position, selected, GUIControlContent.TempImages(images), null); }
		public static int ButtonRowControl(Rect position, int selected, GUIControlContent[] contents) { return ButtonRowControl(position, selected, contents, null); }
		public static int ButtonRowControl(Rect position, int selected, string[] texts, GUIStyle style) { return ButtonRowControl(position, selected, GUIControlContent.TempTexts(texts), style); }
		public static int ButtonRowControl(Rect position, int selected, Texture[] images, GUIStyle style) { return ButtonRowControl(position, selected, GUIControlContent.TempImages(images), style); }

		public static int ButtonRowControl(Rect position, int selected, GUIControlContent[] contents, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			GUIStyle first, middle, last;
			FindSegmentStyles(ref style, out first, out middle, out last, kFirstSegment, kMiddleSegment, kLastSegment);
			return ButtonGridCore(position, selected, contents, contents.Length, style, first, middle, last);
		}

		public static int ButtonGridControl(Rect position, int selected, string[] texts, int columns) { return ButtonGridControl(position, selected, GUIControlContent.TempTexts(texts), columns, null); }
		public static int ButtonGridControl(Rect position, int selected, Texture[] images, int columns) { return ButtonGridControl(position, selected, GUIControlContent.TempImages(images), columns, null); }
		public static int ButtonGridControl(Rect position, int selected, GUIControlContent[] contents, int columns) { return ButtonGridControl(position, selected, contents, columns, null); }
		public static int ButtonGridControl(Rect position, int selected, string[] texts, int columns, GUIStyle style) { return ButtonGridControl(position, selected, GUIControlContent.TempTexts(texts), columns, style); }
		public static int ButtonGridControl(Rect position, int selected, Texture[] images, int columns, GUIStyle style) { return ButtonGridControl(position, selected, GUIControlContent.TempImages(images), columns, style); }

		public static int ButtonGridControl(Rect position, int selected, GUIControlContent[] contents, int columns, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			if (style == null) style = s_Skin.button;
			return ButtonGridCore(position, selected, contents, columns, style, style, style, style);
		}

		internal static void FindSegmentStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle, out GUIStyle last,
			string firstSuffix, string middleSuffix, string lastSuffix)
		{
			if (style == null) style = s_Skin.button;
			string name = style.name;
			middle = s_Skin.FindStyle(name + middleSuffix) ?? style;
			first = s_Skin.FindStyle(name + firstSuffix) ?? middle;
			last = s_Skin.FindStyle(name + lastSuffix) ?? middle;
		}

		internal static int TotalHorizontalSpacing(int columns, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
		{
			if (columns < 2) return 0;
			if (columns == 2) return Math.Max(first.margin.right, last.margin.left);
			int inner = Math.Max(middle.margin.left, middle.margin.right);
			return Math.Max(first.margin.right, middle.margin.left) + Math.Max(middle.margin.right, last.margin.left) +
				inner * (columns - 3);
		}

		internal static int ButtonGridCore(Rect position, int selected, GUIControlContent[] contents, int columns,
			GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
		{
			GUIUtility.RequireGUIPass();
			int count = contents.Length;
			if (count == 0) return selected;
			int id = GUIUtility.AllocateControlID(buttonGridHint, 0, position);
			int rows = count / columns;
			if (count % columns != 0) ++rows;
			float hGap = TotalHorizontalSpacing(columns, style, first, middle, last);
			float vGap = (rows - 1) * Math.Max(style.margin.top, style.margin.bottom);
			float cellWidth = (position.width - hGap) / columns;
			float cellHeight = (position.height - vGap) / rows;
			if (style.fixedWidth != 0) cellWidth = style.fixedWidth;
			if (style.fixedHeight != 0) cellHeight = style.fixedHeight;
			Event e = current;
			switch (e.TypeForControl(id))
			{
				case EventType.MouseDown:
					if (position.Contains(e.pointerPosition))
					{
						Rect[] rects = CellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
						if (CellUnderPoint(rects, e.pointerPosition, true) != -1)
						{
							GUIUtility.pressedControl = id;
							e.MarkUsed();
						}
					}
					break;
				case EventType.MouseDrag:
					if (GUIUtility.pressedControl == id) e.MarkUsed();
					break;
				case EventType.MouseUp:
					if (GUIUtility.pressedControl == id)
					{
						GUIUtility.pressedControl = 0;
						e.MarkUsed();
						Rect[] rects = CellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
						int result = CellUnderPoint(rects, e.pointerPosition, true);
						s_Changed = true;
						return result;
					}
					break;
				case EventType.Repaint:
					RepaintGrid(position, id, selected, contents, columns, cellWidth, cellHeight, style, first, middle, last);
					break;
			}
			return selected;
		}

		private static void RepaintGrid(Rect position, int id, int selected, GUIControlContent[] contents, int columns,
			float cellWidth, float cellHeight, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
		{
			int count = contents.Length;
			GUIClip.PushRect(position);
			try
			{
				Rect local = new Rect(0, 0, position.width, position.height);
				Rect[] rects = CellRects(local, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
				Vector2 mouse = current.pointerPosition;
				int hot = GUIUtility.pressedControl;
				int over = CellUnderPoint(rects, mouse, hot == id);
				GUIUtility.SetMouseUsed(GUIUtility.GetMouseUsed() || local.Contains(mouse));
				bool hoverAllowed = (GUIClip.enabled || hot == id) && (hot == id || hot == 0);
				bool active = hot == id && controlsEnabled;
				GUIStyle selectedStyle = null;
				for (int i = 0; i < count; ++i)
				{
					GUIStyle cellStyle = count == 1 ? style : i == 0 ? first : i == count - 1 ? last : middle;
					if (i == selected)
					{
						selectedStyle = cellStyle;
						continue;
					}
					cellStyle.Draw(rects[i], contents[i], i == over && hoverAllowed, active, false, false);
				}
				if (selected >= 0 && selected < count)
					selectedStyle.Draw(rects[selected], contents[selected], selected == over && hoverAllowed, active, true, false);
			}
			finally
			{
				GUIClip.Pop(current);
			}
		}

		internal static Rect[] CellRects(Rect position, int count, int columns, float cellWidth, float cellHeight,
			GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last, bool addMargins)
		{
			Rect[] rects = new Rect[count];
			float x = position.x;
			float y = position.y;
			int column = 0;
			GUIStyle currentStyle = count > 1 ? first : style;
			for (int i = 0; i < count; ++i)
			{
				Rect cell = new Rect(x, y, cellWidth, cellHeight);
				if (addMargins) cell = currentStyle.margin.Add(cell);
				float right = Mathf.Round(cell.x + cell.width);
				cell.x = Mathf.Round(cell.x);
				cell.width = right - cell.x;
				rects[i] = cell;
				GUIStyle next = i == count - 2 ? last : middle;
				x += cellWidth + Math.Max(currentStyle.margin.right, next.margin.left);
				currentStyle = next;
				++column;
				if (column == columns)
				{
					column = 0;
					y += cellHeight + Math.Max(style.margin.top, style.margin.bottom);
					x = position.x;
				}
			}
			return rects;
		}

		internal static int CellUnderPoint(Rect[] rects, Vector2 point, bool nearest)
		{
			for (int i = 0; i < rects.Length; ++i)
				if (rects[i].Contains(point)) return i;
			if (!nearest) return -1;
			float best = 10000000.0f;
			int bestIndex = -1;
			for (int i = 0; i < rects.Length; ++i)
			{
				Rect r = rects[i];
				Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
				float d = (point - clamped).sqrMagnitude;
				if (d < best)
				{
					best = d;
					bestIndex = i;
				}
			}
			return bestIndex;
		}
	}
}
