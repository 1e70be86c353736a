using System;
using System.Collections.Generic;
using System.Text;

namespace KorvoEngine
{
	public enum GUILayoutConstraintKind
	{
		FixedWidth = 0,
		FixedHeight = 1,
		MinWidth = 2,
		MaxWidth = 3,
		MinHeight = 4,
		MaxHeight = 5,
		StretchWidth = 6,
		StretchHeight = 7,
		Spacing = 13,
	}

	// One option attached to a laid-out request.
	public sealed class GUILayoutConstraint
	{
		internal object value;
		internal GUILayoutConstraintKind kind;

		internal GUILayoutConstraint(GUILayoutConstraintKind kind, object value)
		{
			this.kind = kind;
			this.value = value;
		}
	}

	// One element of the automatic layout: a size range, a stretch share and
	// the rectangle it was placed at.
	public class GUILayoutItem
	{
		public GUIStyle style;
		public float minWidth;
		public float maxWidth;
		public float minHeight;
		public float maxHeight;
		public Rect rect;
		public int stretchWidth;
		public int stretchHeight;

		internal static int indent;

		public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
		{
			this.minWidth = minWidth;
			this.maxWidth = maxWidth;
			this.minHeight = minHeight;
			this.maxHeight = maxHeight;
			rect = new Rect(0, 0, 0, 0);
			SetStyle(style);
		}

		public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
			GUILayoutConstraint[] constraints)
			: this(minWidth, maxWidth, minHeight, maxHeight, style)
		{
			ApplyConstraints(constraints);
		}

		public GUIStyle GetStyle() { return style; }

		public void SetStyle(GUIStyle style)
		{
			this.style = style;
			ApplyStyleSizing(style);
		}

		public virtual void ApplyConstraints(GUILayoutConstraint[] constraints)
		{
			if (constraints == null) return;
			foreach (GUILayoutConstraint c in constraints)
			{
				switch (c.kind)
				{
					case GUILayoutConstraintKind.FixedWidth:
						minWidth = maxWidth = (float)c.value;
						stretchWidth = 0;
						break;
					case GUILayoutConstraintKind.FixedHeight:
						minHeight = maxHeight = (float)c.value;
						stretchHeight = 0;
						break;
					case GUILayoutConstraintKind.MinWidth:
						minWidth = (float)c.value;
						if (maxWidth < minWidth) maxWidth = minWidth;
						break;
					case GUILayoutConstraintKind.MaxWidth:
						maxWidth = (float)c.value;
						if (minWidth > maxWidth) minWidth = maxWidth;
						stretchWidth = 0;
						break;
					case GUILayoutConstraintKind.MinHeight:
						minHeight = (float)c.value;
						if (maxHeight < minHeight) maxHeight = minHeight;
						break;
					case GUILayoutConstraintKind.MaxHeight:
						maxHeight = (float)c.value;
						if (minHeight > maxHeight) minHeight = maxHeight;
						stretchHeight = 0;
						break;
					case GUILayoutConstraintKind.StretchWidth:
						stretchWidth = (int)c.value;
						break;
					case GUILayoutConstraintKind.StretchHeight:
						stretchHeight = (int)c.value;
						break;
				}
			}
			if (maxWidth != 0 && maxWidth < minWidth) maxWidth = minWidth;
			if (maxHeight != 0 && maxHeight < minHeight) maxHeight = minHeight;
		}

		protected virtual void ApplyStyleSizing(GUIStyle style)
		{
			stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
			stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
			this.style = style;
		}

		public virtual void PlaceVertically(float y, float height)
		{
			rect.y = y;
			rect.height = height;
		}

		public virtual void PlaceHorizontally(float x, float width)
		{
			rect.x = x;
			rect.width = width;
		}

		public virtual void MeasureHeight() {}
		public virtual void MeasureWidth() {}

		public virtual RectInsets GetMargins() { return style.margin; }

		public override string ToString()
		{
			StringBuilder text = new StringBuilder();
			for (int i = 0; i < indent; ++i) text.Append(' ');
			text.Append(style != null ? style.name : "NULL style");
			text.Append(": ").Append(rect.x).Append(" - ").Append(rect.xMax).Append(", ").Append(rect.y).Append(" - ").Append(rect.yMax);
			text.Append("   width: ").Append(minWidth).Append(" - ").Append(maxWidth).Append(stretchWidth != 0 ? "+" : "");
			text.Append(", height: ").Append(minHeight).Append(" - ").Append(maxHeight).Append(stretchHeight != 0 ? "+" : "");
			return text.ToString();
		}
	}

	// A horizontal or vertical group of items.
	public class GUILayoutContainer : GUILayoutItem
	{
		public List<GUILayoutItem> items = new List<GUILayoutItem>();
		public RectInsets ownMargins = new RectInsets();
		public bool isVertical = true;
		public bool localCoordinates;
		public float spacing;
		public int windowID = -1;
		public int cursor;
		public int stretchableCountX = 100;
		public int stretchableCountY = 100;
		public bool heightConstrained;
		public bool widthConstrained;
		public float childMinWidth = 100;
		public float childMaxWidth = 100;
		public float childMinHeight = 100;
		public float childMaxHeight = 100;

		public GUILayoutContainer() : base(0, 0, 0, 0, GUIStyle.none) {}

		public void ResetCursor() { cursor = 0; }

		// The next child of a replay; the requests must match the layout's.
		public GUILayoutItem NextItem()
		{
			if (cursor < items.Count) return items[cursor++];
			Event e = Event.currentEvent;
			throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " + items.Count +
				" controls when doing " + (e != null ? e.rawType.ToString() : "no event") +
				": the controls asked for differ from those of the layout event");
		}

		public void AddItem(GUILayoutItem item) { items.Add(item); }

		public override void ApplyConstraints(GUILayoutConstraint[] constraints)
		{
			base.ApplyConstraints(constraints);
			if (constraints == null) return;
			foreach (GUILayoutConstraint c in constraints)
			{
				switch (c.kind)
				{
					case GUILayoutConstraintKind.FixedWidth:
					case GUILayoutConstraintKind.MinWidth:
					case GUILayoutConstraintKind.MaxWidth:
						widthConstrained = true;
						break;
					case GUILayoutConstraintKind.FixedHeight:
					case GUILayoutConstraintKind.MinHeight:
					case GUILayoutConstraintKind.MaxHeight:
						heightConstrained = true;
						break;
					case GUILayoutConstraintKind.Spacing:
						spacing = (int)c.value;
						break;
				}
			}
		}

		protected override void ApplyStyleSizing(GUIStyle style)
		{
			base.ApplyStyleSizing(style);
			ownMargins.left = style.margin.left;
			ownMargins.right = style.margin.right;
			ownMargins.top = style.margin.top;
			ownMargins.bottom = style.margin.bottom;
		}

		public override RectInsets GetMargins() { return ownMargins; }

		private static bool IsGap(GUILayoutItem item) { return item.style == GUILayoutEngine.gapStyle; }

		// Min and Max of two floats that answer the second when unordered.
		private static float Min(float a, float b) { return a < b ? a : b; }
		private static float Max(float a, float b) { return a > b ? a : b; }

		public override void MeasureWidth()
		{
			if (items.Count == 0)
			{
				minWidth = maxWidth = style.padding.left + style.padding.right;
				return;
			}
			childMinWidth = childMaxWidth = 0;
			stretchableCountX = 0;
			int leftMargin = 0, rightMargin = 0;
			bool first = true;
			if (isVertical)
			{
				foreach (GUILayoutItem child in items)
				{
					child.MeasureWidth();
					RectInsets m = child.GetMargins();
					if (!IsGap(child))
					{
						if (first)
						{
							leftMargin = m.left;
							rightMargin = m.right;
							first = false;
						}
						else
						{
							leftMargin = Math.Min(m.left, leftMargin);
							rightMargin = Math.Min(m.right, rightMargin);
						}
						childMinWidth = Max(child.minWidth + m.left + m.right, childMinWidth);
						childMaxWidth = Max(child.maxWidth + m.left + m.right, childMaxWidth);
					}
					stretchableCountX += child.stretchWidth;
				}
				childMinWidth -= leftMargin + rightMargin;
				childMaxWidth -= leftMargin + rightMargin;
			}
			else
			{
				int lastMargin = 0;
				foreach (GUILayoutItem child in items)
				{
					child.MeasureWidth();
					RectInsets m = child.GetMargins();
					if (!IsGap(child))
					{
						int between;
						if (first)
						{
							between = 0;
							first = false;
						}
						else
						{
							between = Math.Max(lastMargin, m.left);
						}
						childMinWidth += child.minWidth + spacing + between;
						childMaxWidth += child.maxWidth + spacing + between;
						lastMargin = m.right;
						stretchableCountX += child.stretchWidth;
					}
					else
					{
						childMinWidth += child.minWidth;
						childMaxWidth += child.maxWidth;
						stretchableCountX += child.stretchWidth;
					}
				}
				childMinWidth -= spacing;
				childMaxWidth -= spacing;
				leftMargin = items[0].GetMargins().left;
				rightMargin = lastMargin;
			}
			int leftPad = 0, rightPad = 0;
			if (style != GUIStyle.none || heightConstrained)
			{
				leftPad = Math.Max(style.padding.left, leftMargin);
				rightPad = Math.Max(style.padding.right, rightMargin);
			}
			else
			{
				ownMargins.left = leftMargin;
				ownMargins.right = rightMargin;
			}
			minWidth = Max(minWidth, childMinWidth + leftPad + rightPad);
			if (maxWidth == 0)
			{
				stretchWidth += stretchableCountX + (style.stretchWidth ? 1 : 0);
				maxWidth = childMaxWidth + leftPad + rightPad;
			}
			else
			{
				stretchWidth = 0;
			}
			maxWidth = Max(maxWidth, minWidth);
			if (style.fixedWidth != 0)
			{
				minWidth = maxWidth = style.fixedWidth;
				stretchWidth = 0;
			}
		}

		public override void MeasureHeight()
		{
			if (items.Count == 0)
			{
				minHeight = maxHeight = style.padding.top + style.padding.bottom;
				return;
			}
			childMinHeight = childMaxHeight = 0;
			stretchableCountY = 0;
			int topMargin = 0, bottomMargin = 0;
			bool first = true;
			if (isVertical)
			{
				int lastMargin = 0;
				foreach (GUILayoutItem child in items)
				{
					child.MeasureHeight();
					RectInsets m = child.GetMargins();
					if (!IsGap(child))
					{
						int between;
						if (first)
						{
							between = 0;
							first = false;
						}
						else
						{
							between = Math.Max(lastMargin, m.top);
						}
						childMinHeight += child.minHeight + spacing + between;
						childMaxHeight += child.maxHeight + spacing + between;
						lastMargin = m.bottom;
						stretchableCountY += child.stretchHeight;
					}
					else
					{
						childMinHeight += child.minHeight;
						childMaxHeight += child.maxHeight;
						stretchableCountY += child.stretchHeight;
					}
				}
				childMinHeight -= spacing;
				childMaxHeight -= spacing;
				topMargin = items[0].GetMargins().top;
				bottomMargin = lastMargin;
			}
			else
			{
				foreach (GUILayoutItem child in items)
				{
					child.MeasureHeight();
					RectInsets m = child.GetMargins();
					if (!IsGap(child))
					{
						if (first)
						{
							topMargin = m.top;
							bottomMargin = m.bottom;
							first = false;
						}
						else
						{
							topMargin = Math.Min(m.top, topMargin);
							bottomMargin = Math.Min(m.bottom, bottomMargin);
						}
						childMinHeight = Max(child.minHeight, childMinHeight);
						childMaxHeight = Max(child.maxHeight, childMaxHeight);
					}
					stretchableCountY += child.stretchHeight;
				}
			}
			int topPad = 0, bottomPad = 0;
			if (style != GUIStyle.none || widthConstrained)
			{
				topPad = Math.Max(style.padding.top, topMargin);
				bottomPad = Math.Max(style.padding.bottom, bottomMargin);
			}
			else
			{
				ownMargins.top = topMargin;
				ownMargins.bottom = bottomMargin;
			}
			minHeight = Max(minHeight, childMinHeight + topPad + bottomPad);
			if (maxHeight == 0)
			{
				stretchHeight += stretchableCountY + (style.stretchHeight ? 1 : 0);
				maxHeight = childMaxHeight + topPad + bottomPad;
			}
			else
			{
				stretchHeight = 0;
			}
			maxHeight = Max(maxHeight, minHeight);
			if (style.fixedHeight != 0)
			{
				minHeight = maxHeight = style.fixedHeight;
				stretchHeight = 0;
			}
		}

		public override void PlaceHorizontally(float x, float width)
		{
			base.PlaceHorizontally(x, width);
			PlaceChildren(true, x, width);
		}

		public override void PlaceVertically(float y, float height)
		{
			base.PlaceVertically(y, height);
			PlaceChildren(false, y, height);
		}

		// The left or top inset, the right or bottom one.
		private static int Leading(RectInsets insets, bool horizontally) { return horizontally ? insets.left : insets.top; }
		private static int Trailing(RectInsets insets, bool horizontally) { return horizontally ? insets.right : insets.bottom; }

		// The children along one axis, the same rules for either: across the
		// stacking axis each gets the group's room less its margins (and the
		// padding of a styled group); along it they follow one another, their
		// sizes between their minimums and maximums by the room there is, the
		// excess shared by the stretching ones, collapsed margins between.
		private void PlaceChildren(bool horizontally, float position, float size)
		{
			if (localCoordinates) position = 0;
			RectInsets padding = style.padding;
			if (isVertical == horizontally)
			{
				if (style != GUIStyle.none)
				{
					foreach (GUILayoutItem child in items)
					{
						RectInsets m = child.GetMargins();
						float lead = Math.Max(Leading(m, horizontally), Leading(padding, horizontally));
						float childPosition = position + lead;
						float childSize = size - Math.Max(Trailing(m, horizontally), Trailing(padding, horizontally)) - lead;
						PlaceChildAcross(child, childPosition, childSize, horizontally);
					}
				}
				else
				{
					RectInsets own = GetMargins();
					float start = position - Leading(own, horizontally);
					float room = size + Leading(own, horizontally) + Trailing(own, horizontally);
					foreach (GUILayoutItem child in items)
					{
						RectInsets m = child.GetMargins();
						PlaceChildAcross(child, start + Leading(m, horizontally),
							room - Leading(m, horizontally) - Trailing(m, horizontally), horizontally);
					}
				}
				return;
			}
			if (style != GUIStyle.none)
			{
				float padLead = Leading(padding, horizontally);
				float padTrail = Trailing(padding, horizontally);
				if (items.Count != 0)
				{
					padLead = Max(padLead, Leading(items[0].GetMargins(), horizontally));
					padTrail = Max(padTrail, Trailing(items[items.Count - 1].GetMargins(), horizontally));
				}
				position += padLead;
				size -= padLead + padTrail;
			}
			float childMin = horizontally ? childMinWidth : childMinHeight;
			float childMax = horizontally ? childMaxWidth : childMaxHeight;
			int stretchableCount = horizontally ? stretchableCountX : stretchableCountY;
			float available = size - spacing * (items.Count - 1);
			float t = 0;
			if (childMin != childMax)
				t = Mathf.Clamp((available - childMin) / (childMax - childMin), 0, 1);
			float extra = 0;
			if (available > childMax && stretchableCount > 0)
				extra = (available - childMax) / stretchableCount;
			int lastMargin = 0;
			bool first = true;
			foreach (GUILayoutItem child in items)
			{
				float length = horizontally
					? Mathf.Lerp(child.minWidth, child.maxWidth, t) + extra * child.stretchWidth
					: Mathf.Lerp(child.minHeight, child.maxHeight, t) + extra * child.stretchHeight;
				if (!IsGap(child))
				{
					RectInsets m = child.GetMargins();
					int margin;
					if (first)
					{
						margin = 0;
						first = false;
					}
					else
					{
						margin = Leading(m, horizontally);
					}
					position += Math.Max(lastMargin, margin);
					lastMargin = Trailing(m, horizontally);
				}
				if (horizontally)
					child.PlaceHorizontally(Mathf.Round(position), Mathf.Round(length));
				else
					child.PlaceVertically(Mathf.Round(position), Mathf.Round(length));
				position += length + spacing;
			}
		}

		// Across the stacking axis a stretching child takes the whole room,
		// any other child its size clamped into its range.
		private static void PlaceChildAcross(GUILayoutItem child, float position, float size, bool horizontally)
		{
			if (horizontally)
				child.PlaceHorizontally(position, child.stretchWidth != 0 ? size : Mathf.Clamp(size, child.minWidth, child.maxWidth));
			else
				child.PlaceVertically(position, child.stretchHeight != 0 ? size : Mathf.Clamp(size, child.minHeight, child.maxHeight));
		}

		public override string ToString()
		{
			StringBuilder text = new StringBuilder(base.ToString());
			text.Append(" spacing: ").Append(spacing).Append(" {\n");
			indent += 4;
			foreach (GUILayoutItem child in items) text.Append(child.ToString()).Append('\n');
			indent -= 4;
			for (int i = 0; i < indent; ++i) text.Append(' ');
			text.Append('}');
			return text.ToString();
		}
	}

	// The group of a scroll view: its content may be larger than its room.
	public class GUIScrollContainer : GUILayoutContainer
	{
		public GUIStyle horizontalBarStyle;
		public GUIStyle verticalBarStyle;
		public float contentMinWidth;
		public float contentMaxWidth;
		public float contentMinHeight;
		public float contentMaxHeight;
		public float clientWidth;
		public float clientHeight;
		public bool allowHorizontalScroll = true;
		public bool needsHorizontalBar;

		// A scroll view asks at most this much of its parent.
		private const float kMinimumSize = 32;

		public override void MeasureWidth()
		{
			float keptMin = minWidth;
			float keptMax = maxWidth;
			if (allowHorizontalScroll)
			{
				minWidth = 0;
				maxWidth = 0;
			}
			base.MeasureWidth();
			contentMinWidth = minWidth;
			contentMaxWidth = maxWidth;
			if (minWidth > kMinimumSize) minWidth = kMinimumSize;
			if (allowHorizontalScroll)
			{
				if (keptMin != 0) minWidth = keptMin;
				if (keptMax != 0)
				{
					maxWidth = keptMax;
					stretchWidth = 0;
				}
			}
		}

		public override void PlaceHorizontally(float x, float width)
		{
			float w = width;
			if (allowHorizontalScroll && w < contentMinWidth)
			{
				needsHorizontalBar = true;
				minWidth = contentMinWidth;
				maxWidth = contentMaxWidth;
				base.PlaceHorizontally(x, contentMinWidth);
				rect.width = width;
				clientWidth = contentMinWidth;
				return;
			}
			needsHorizontalBar = false;
			if (allowHorizontalScroll)
			{
				minWidth = contentMinWidth;
				maxWidth = contentMaxWidth;
			}
			base.PlaceHorizontally(x, w);
			rect.width = width;
			clientWidth = w;
		}

		public override void MeasureHeight()
		{
			float keptMin = minHeight;
			float keptMax = maxHeight;
			minHeight = 0;
			maxHeight = 0;
			base.MeasureHeight();
			contentMinHeight = minHeight;
			contentMaxHeight = maxHeight;
			if (needsHorizontalBar)
			{
				float bar = horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
				contentMinHeight += bar;
				contentMaxHeight += bar;
			}
			if (minHeight > kMinimumSize) minHeight = kMinimumSize;
			if (keptMin != 0) minHeight = keptMin;
			if (keptMax != 0)
			{
				maxHeight = keptMax;
				stretchHeight = 0;
			}
		}

		public override void PlaceVertically(float y, float height)
		{
			float h = height;
			if (needsHorizontalBar) h -= horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
			if (h < contentMinHeight)
			{
				if (!needsHorizontalBar)
				{
					clientWidth = rect.width - verticalBarStyle.fixedWidth - verticalBarStyle.margin.left;
					if (clientWidth < contentMinWidth) clientWidth = contentMinWidth;
					float keptWidth = rect.width;
					PlaceHorizontally(rect.x, clientWidth);
					MeasureHeight();
					rect.width = keptWidth;
				}
				float keptMin = minHeight;
				float keptMax = maxHeight;
				minHeight = contentMinHeight;
				maxHeight = contentMaxHeight;
				base.PlaceVertically(y, contentMinHeight);
				minHeight = keptMin;
				maxHeight = keptMax;
				rect.height = height;
				clientHeight = contentMinHeight;
				return;
			}
			minHeight = contentMinHeight;
			maxHeight = contentMaxHeight;
			base.PlaceVertically(y, h);
			rect.height = height;
			clientHeight = h;
		}
	}

	// An item whose height follows its word-wrapped text at the width it is given.
	public class GUIWrappedTextItem : GUILayoutItem
	{
		public GUIControlContent content;
		public float requestedMinHeight;
		public float requestedMaxHeight;

		public GUIWrappedTextItem(GUIStyle style, GUIControlContent content, GUILayoutConstraint[] constraints)
			: base(0, 0, 0, 0, style)
		{
			this.content = new GUIControlContent(content);
			ApplyConstraints(constraints);
			requestedMinHeight = minHeight;
			requestedMaxHeight = maxHeight;
		}

		public override void MeasureWidth()
		{
			if (minWidth != 0 && maxWidth != 0) return;
			float min, max;
			style.CalcMinMaxWidth(content, out min, out max);
			if (minWidth == 0) minWidth = min;
			if (maxWidth == 0) maxWidth = max;
		}

		public override void MeasureHeight()
		{
			if (requestedMinHeight != 0 && requestedMaxHeight != 0) return;
			float h = style.CalcHeight(content, rect.width);
			minHeight = requestedMinHeight != 0 ? requestedMinHeight : h;
			maxHeight = requestedMaxHeight != 0 ? requestedMaxHeight : h;
		}
	}
}
