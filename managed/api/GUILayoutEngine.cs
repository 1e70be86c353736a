using System;
using System.Collections;
using System.Collections.Generic;

namespace KorvoEngine
{
	// The layout of one script object or window: its tree of groups.
	public sealed class GUILayoutState
	{
		public GUILayoutContainer topLevel;
		public Stack<GUILayoutContainer> groupStack = new Stack<GUILayoutContainer>();
		public GUILayoutContainer windowsGroup;
		internal int lastFrame;

		public GUILayoutState()
		{
			topLevel = new GUILayoutContainer();
			windowsGroup = new GUILayoutContainer();
			groupStack.Push(topLevel);
		}
	}

	// The layout pass: requests add items to the tree during Layout and are
	// answered from it, in the same order, during the event that follows.
	public static class GUILayoutEngine
	{
		internal static Hashtable scriptLayouts = new Hashtable();
		internal static Hashtable windowLayouts = new Hashtable();
		internal static GUILayoutState current;
		internal static readonly Rect noRect = new Rect(0, 0, 1, 1);
		internal static GUIStyle gapStyle;

		static GUILayoutEngine()
		{
			current = new GUILayoutState();
			gapStyle = new GUIStyle();
		}

		private static bool IsLayout { get { return Event.currentEvent.rawType == EventType.Layout; } }

		public static GUILayoutState SelectState(int id, bool isWindow)
		{
			Hashtable table = isWindow ? windowLayouts : scriptLayouts;
			GUILayoutState state = table[id] as GUILayoutState;
			if (state == null)
			{
				state = new GUILayoutState();
				table[id] = state;
			}
			state.lastFrame = GUIUtility.passFrame;
			current.topLevel = state.topLevel;
			current.groupStack = state.groupStack;
			current.windowsGroup = state.windowsGroup;
			return state;
		}

		private static void FreshTree(GUILayoutState state, GUILayoutContainer top)
		{
			current.topLevel = state.topLevel = top;
			state.groupStack.Clear();
			state.groupStack.Push(top);
			current.groupStack = state.groupStack;
			current.windowsGroup = state.windowsGroup = new GUILayoutContainer();
		}

		public static void BeginPass(int instanceID)
		{
			GUILayoutState state = SelectState(instanceID, false);
			if (IsLayout) FreshTree(state, new GUILayoutContainer());
		}

		public static void BeginWindowPass(int windowID, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			GUILayoutState state = SelectState(windowID, true);
			if (!IsLayout) return;
			GUILayoutContainer top = new GUILayoutContainer();
			top.SetStyle(style);
			top.windowID = windowID;
			if (constraints != null) top.ApplyConstraints(constraints);
			FreshTree(state, top);
		}

		public static void PerformLayout()
		{
			if (IsLayout) LayoutAll();
		}

		public static void LayoutAll()
		{
			GUILayoutContainer top = current.topLevel;
			if (top.windowID == -1)
			{
				top.MeasureWidth();
				top.PlaceHorizontally(0, Math.Min((float)Screen.width, top.maxWidth));
				top.MeasureHeight();
				top.PlaceVertically(0, Math.Min((float)Screen.height, top.maxHeight));
			}
			else
			{
				LayoutSingleGroup(top);
			}
			LayoutFreeGroup(current.windowsGroup);
		}

		internal static void LayoutFreeGroup(GUILayoutContainer group)
		{
			foreach (GUILayoutItem child in group.items) LayoutSingleGroup((GUILayoutContainer)child);
			group.ResetCursor();
		}

		internal static void LayoutSingleGroup(GUILayoutContainer group)
		{
			float minWidth = group.minWidth;
			float maxWidth = group.maxWidth;
			group.MeasureWidth();
			group.PlaceHorizontally(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
			float minHeight = group.minHeight;
			float maxHeight = group.maxHeight;
			group.MeasureHeight();
			group.PlaceVertically(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
		}

		internal static GUILayoutContainer CreateGroup(Type type)
		{
			if (!typeof(GUILayoutContainer).IsAssignableFrom(type))
				throw new ArgumentException("A layout group must be a GUILayoutContainer; " + type + " is not");
			return (GUILayoutContainer)Activator.CreateInstance(type);
		}

		private static GUILayoutContainer ReplayGroup(GUILayoutContainer parent)
		{
			GUILayoutContainer group = parent.NextItem() as GUILayoutContainer;
			if (group == null)
				throw new ArgumentException("GUI Error: a group was expected where the layout had a control while doing " +
					Event.currentEvent.rawType + ": the controls asked for differ from those of the layout event");
			group.ResetCursor();
			return group;
		}

		public static GUILayoutContainer BeginGroup(GUIStyle style, GUILayoutConstraint[] constraints, Type type)
		{
			GUILayoutContainer group;
			EventType t = Event.currentEvent.rawType;
			if (t == EventType.Layout || t == EventType.Used)
			{
				group = CreateGroup(type);
				group.SetStyle(style);
				if (constraints != null) group.ApplyConstraints(constraints);
				current.topLevel.AddItem(group);
			}
			else
			{
				group = ReplayGroup(current.topLevel);
			}
			current.groupStack.Push(group);
			current.topLevel = group;
			return group;
		}

		public static void EndGroup()
		{
			current.groupStack.Pop();
			current.topLevel = current.groupStack.Peek();
		}

		public static GUILayoutContainer BeginAreaGroup(GUIStyle style, Type type)
		{
			GUILayoutContainer group;
			EventType t = Event.currentEvent.rawType;
			if (t == EventType.Layout || t == EventType.Used)
			{
				group = CreateGroup(type);
				group.SetStyle(style);
				current.windowsGroup.AddItem(group);
			}
			else
			{
				group = ReplayGroup(current.windowsGroup);
			}
			current.groupStack.Push(group);
			current.topLevel = group;
			return group;
		}

		public static Rect GetRect(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			GUIUtility.RequireGUIPass();
			EventType t = Event.currentEvent.rawType;
			if (t == EventType.Layout)
			{
				if (style.isHeightDependentOnWidth)
				{
					current.topLevel.AddItem(new GUIWrappedTextItem(style, content, constraints));
				}
				else
				{
					Vector2 size = style.CalcSize(content);
					current.topLevel.AddItem(new GUILayoutItem(size.x, size.x, size.y, size.y, style, constraints));
				}
				return noRect;
			}
			if (t == EventType.Used) return noRect;
			return current.topLevel.NextItem().rect;
		}

		public static Rect GetRect(float width, float height, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			return GetRect(width, width, height, height, style, constraints);
		}

		public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
			GUILayoutConstraint[] constraints)
		{
			EventType t = Event.currentEvent.rawType;
			if (t == EventType.Layout)
			{
				current.topLevel.AddItem(new GUILayoutItem(minWidth, maxWidth, minHeight, maxHeight, style, constraints));
				return noRect;
			}
			if (t == EventType.Used) return noRect;
			return current.topLevel.NextItem().rect;
		}

		public static GUIStyle GetGapStyle()
		{
			gapStyle.stretchWidth = false;
			return gapStyle;
		}

		// The windows pass runs inside a script's pass: it keeps the script's tree.
		internal static GUILayoutState SaveTree()
		{
			GUILayoutState saved = new GUILayoutState();
			saved.topLevel = current.topLevel;
			saved.groupStack = current.groupStack;
			saved.windowsGroup = current.windowsGroup;
			return saved;
		}

		internal static void RestoreTree(GUILayoutState saved)
		{
			current.topLevel = saved.topLevel;
			current.groupStack = saved.groupStack;
			current.windowsGroup = saved.windowsGroup;
		}

		// States of scripts and windows that had no pass in a while go.
		internal static void Prune(int oldestKept)
		{
			PruneTable(scriptLayouts, oldestKept);
			PruneTable(windowLayouts, oldestKept);
		}

		private static void PruneTable(Hashtable table, int oldestKept)
		{
			List<object> stale = null;
			foreach (DictionaryEntry entry in table)
				if (((GUILayoutState)entry.Value).lastFrame < oldestKept)
				{
					if (stale == null) stale = new List<object>();
					stale.Add(entry.Key);
				}
			if (stale != null)
				foreach (object key in stale) table.Remove(key);
		}
	}

	// Controls laid out automatically: no rectangles, only the order.
	public static class GUIAutoLayout
	{
		private static GUISkin skin { get { return GUI.currentSkin; } }

		public static void Label(string text, params GUILayoutConstraint[] constraints)
		{
			DoLabel(GUIControlContent.TempText(text), skin.label, constraints);
		}

		public static void DoLabel(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			Rect rect = GUILayoutEngine.GetRect(content, style, constraints);
			GUI.LabelControl(rect, content, style);
		}

		public static bool Button(GUIControlContent content, params GUILayoutConstraint[] constraints)
		{
			return DoButton(content, skin.button, constraints);
		}

		public static bool Button(string text, GUIStyle style, params GUILayoutConstraint[] constraints)
		{
			return DoButton(GUIControlContent.TempText(text), style, constraints);
		}

		public static bool DoButton(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			Rect rect = GUILayoutEngine.GetRect(content, style, constraints);
			return GUI.ButtonControl(rect, content, style);
		}

		public static string TextField(string text, params GUILayoutConstraint[] constraints)
		{
			return DoTextField(text, -1, false, skin.textField, constraints);
		}

		public static string DoTextField(string text, int maxLength, bool multiline, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			int id = GUIUtility.AllocateControlID(1);
			GUIControlContent content = GUIControlContent.TempText(text);
			bool focused = id == GUIUtility.keyboardControl;
			if (focused) content.text = text + GUITextEditState.CompositionString();
			Rect rect = GUILayoutEngine.GetRect(content, style, constraints);
			if (focused) content.text = text;
			GUI.TextControlCore(rect, id, content, multiline, maxLength, style, null);
			return content.text;
		}

		public static bool Toggle(bool value, GUIControlContent content, params GUILayoutConstraint[] constraints)
		{
			return DoToggle(value, content, skin.toggle, constraints);
		}

		public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutConstraint[] constraints)
		{
			return DoToggle(value, GUIControlContent.TempText(text), style, constraints);
		}

		public static bool DoToggle(bool value, GUIControlContent content, GUIStyle style, GUILayoutConstraint[] constraints)
		{
			Rect rect = GUILayoutEngine.GetRect(content, style, constraints);
			return GUI.ToggleControl(rect, value, content, style);
		}

		public static float HorizontalSlider(float value, float leftValue, float rightValue, params GUILayoutConstraint[] constraints)
		{
			return DoHorizontalSlider(value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb, constraints);
		}

		public static float DoHorizontalSlider(float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
			GUILayoutConstraint[] constraints)
		{
			Rect rect = GUILayoutEngine.GetRect(GUIControlContent.TempText("Mj"), slider, constraints);
			return GUI.HorizontalSliderControl(rect, value, leftValue, rightValue, slider, thumb);
		}

		private static bool InVerticalGroup { get { return GUILayoutEngine.current.topLevel.isVertical; } }

		public static void AddGap(float pixels)
		{
			GUIUtility.RequireGUIPass();
			if (InVerticalGroup)
				GUILayoutEngine.GetRect(0, pixels, GUILayoutEngine.GetGapStyle(), new GUILayoutConstraint[] { FixedHeightOption(pixels) });
			else
				GUILayoutEngine.GetRect(pixels, 0, GUILayoutEngine.GetGapStyle(), new GUILayoutConstraint[] { FixedWidthOption(pixels) });
		}

		public static void AddFlexibleGap()
		{
			GUIUtility.RequireGUIPass();
			GUILayoutConstraint constraint = InVerticalGroup ? StretchHeightOption(true) : StretchWidthOption(true);
			constraint.value = 10000;
			GUILayoutEngine.GetRect(0, 0, GUILayoutEngine.GetGapStyle(), new GUILayoutConstraint[] { constraint });
		}

		public static void BeginRow(params GUILayoutConstraint[] constraints) { BeginRow(GUIControlContent.none, GUIStyle.none, constraints); }
		public static void BeginRow(GUIStyle style, params GUILayoutConstraint[] constraints) { BeginRow(GUIControlContent.none, style, constraints); }

		public static void BeginRow(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] constraints)
		{
			GUILayoutContainer group = GUILayoutEngine.BeginGroup(style, constraints, typeof(GUILayoutContainer));
			group.isVertical = false;
			if (style != GUIStyle.none) GUI.BoxControl(group.rect, content, style);
		}

		public static void EndRow() { GUILayoutEngine.EndGroup(); }

		public static void BeginColumn(params GUILayoutConstraint[] constraints) { BeginColumn(GUIControlContent.none, GUIStyle.none, constraints); }

		public static void BeginColumn(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] constraints)
		{
			GUILayoutContainer group = GUILayoutEngine.BeginGroup(style, constraints, typeof(GUILayoutContainer));
			group.isVertical = true;
			if (style != GUIStyle.none) GUI.BoxControl(group.rect, content, style);
		}

		public static void EndColumn() { GUILayoutEngine.EndGroup(); }

		public static void BeginFixedArea(Rect screenRect) { BeginFixedArea(screenRect, GUIControlContent.none, GUIStyle.none); }

		// Everything inside is laid out in the area's own rectangle.
		public static void BeginFixedArea(Rect screenRect, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			GUILayoutContainer group = GUILayoutEngine.BeginAreaGroup(style, typeof(GUILayoutContainer));
			if (Event.currentEvent.rawType == EventType.Layout)
			{
				group.localCoordinates = true;
				group.minWidth = group.maxWidth = screenRect.width;
				group.minHeight = group.maxHeight = screenRect.height;
				group.rect = Rect.MinMaxRect(screenRect.xMin, screenRect.yMin, group.rect.xMax, group.rect.yMax);
			}
			GUI.OpenGroup(group.rect, content, style);
		}

		public static void EndFixedArea()
		{
			GUIUtility.RequireGUIPass();
			if (Event.currentEvent.rawType == EventType.Used) return;
			GUILayoutEngine.EndGroup();
			GUI.CloseGroup();
		}

		public static GUILayoutConstraint FixedWidthOption(float v) { return new GUILayoutConstraint(GUILayoutConstraintKind.FixedWidth, v); }
		public static GUILayoutConstraint MaxWidthOption(float v) { return new GUILayoutConstraint(GUILayoutConstraintKind.MaxWidth, v); }
		public static GUILayoutConstraint FixedHeightOption(float v) { return new GUILayoutConstraint(GUILayoutConstraintKind.FixedHeight, v); }
		public static GUILayoutConstraint StretchWidthOption(bool b) { return new GUILayoutConstraint(GUILayoutConstraintKind.StretchWidth, b ? 1 : 0); }
		public static GUILayoutConstraint StretchHeightOption(bool b) { return new GUILayoutConstraint(GUILayoutConstraintKind.StretchHeight, b ? 1 : 0); }
	}
}
