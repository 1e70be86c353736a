using System;
using System.Collections;
using System.Collections.Generic;

namespace KorvoEngine
{
	public delegate void GUIWindowCallback(int id);

	// One in-game window of one owner, declared anew in every pass.
	public sealed class GUIWindowRecord : IComparable
	{
		internal GUIStyle style;
		internal GUIControlContent title = new GUIControlContent();
		internal GUIWindowCallback callback;
		internal GUISkin skin;
		internal Rect rect;
		internal int depth;
		internal int id;
		internal bool used;
		internal bool moved;
		internal bool fixedSize;
		internal Color tintColor;
		internal Color backgroundTint;
		internal Color contentTint;
		internal Matrix4x4 matrix;
		internal int hint;
		internal bool enabled;

		internal const string kHintPrefix = "KorvoGUI.Window";

		internal GUIWindowRecord(int id)
		{
			this.id = id;
			hint = GUI.StringHash(kHintPrefix + id);
			depth = GUIWindowList.current.windows.Count;
		}

		public int windowID { get { return id; } }
		public Rect windowRect { get { return rect; } }
		public int windowDepth { get { return depth; } }

		public int CompareTo(object other)
		{
			return depth - ((GUIWindowRecord)other).depth;
		}

		internal void ApplyGUIState()
		{
			GUI.tintColor = tintColor;
			GUI.backgroundTint = backgroundTint;
			GUI.contentTint = contentTint;
			GUI.guiMatrix = matrix;
			GUI.currentSkin = skin;
			GUI.controlsEnabled = enabled;
		}

		internal void Run()
		{
			GUIUtility.AllocateControlID(hint, 2);
			GUI.currentWindow = this;
			GUIClip.PushRect(rect);
			try
			{
				GUIStyle.showKeyboardFocus = GUI.focusedWindowID == id;
				callback(id);
			}
			finally
			{
				GUIStyle.showKeyboardFocus = true;
				GUIClip.Pop(Event.currentEvent);
				GUI.currentWindow = null;
			}
		}
	}

	// The windows of one owner, by window id.
	internal sealed class GUIWindowList
	{
		internal Hashtable windows = new Hashtable();
		internal int lastFrame;

		internal static GUIWindowList current = new GUIWindowList();
		internal static Hashtable ownerLists;

		internal GUIWindowRecord Lookup(int id)
		{
			GUIWindowRecord record = windows[id] as GUIWindowRecord;
			if (record == null) Debug.ReportError("No window with id " + id + " exists");
			return record;
		}

		// Owners whose windows were not laid out in a while are dropped.
		internal static void Prune()
		{
			if (ownerLists == null) return;
			int oldest = GUIUtility.passFrame - GUIUtility.kKeepFrames;
			List<object> stale = null;
			foreach (DictionaryEntry entry in ownerLists)
				if (((GUIWindowList)entry.Value).lastFrame < oldest)
				{
					if (stale == null) stale = new List<object>();
					stale.Add(entry.Key);
				}
			if (stale != null)
				foreach (object key in stale) ownerLists.Remove(key);
		}
	}

	// The windows drag by this record of the pressed drag area.
	public sealed class GUIWindowDragRecord
	{
		internal Vector2 dragStartPoint;
		internal Rect dragStartRect;
	}

	// In-game windows: declared by the script in every pass, routed input
	// before the script's own controls, laid out and drawn back to front
	// after them.
	public sealed partial class GUI
	{
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, string text) { return DeclareWindow(id, clientRect, callback, GUIControlContent.TempText(text), SkinForShortForm().window, true); }
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, Texture image) { return DeclareWindow(id, clientRect, callback, GUIControlContent.TempImage(image), SkinForShortForm().window, true); }
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, GUIControlContent content) { return DeclareWindow(id, clientRect, callback, content, SkinForShortForm().window, true); }
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, string text, GUIStyle style) { return DeclareWindow(id, clientRect, callback, GUIControlContent.TempText(text), style, true); }
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, Texture image, GUIStyle style) { return DeclareWindow(id, clientRect, callback, GUIControlContent.TempImage(image), style, true); }
		public static Rect WindowControl(int id, Rect clientRect, GUIWindowCallback callback, GUIControlContent content, GUIStyle style) { return DeclareWindow(id, clientRect, callback, content, style, true); }

		// A dragged window answers its new rectangle once; the script feeds it back.
		public static Rect DeclareWindow(int id, Rect clientRect, GUIWindowCallback callback, GUIControlContent title, GUIStyle style, bool fixedSize)
		{
			GUIUtility.RequireGUIPass();
			GUIWindowList list = GUIWindowList.current;
			GUIWindowRecord record = list.windows[id] as GUIWindowRecord;
			if (record == null)
			{
				record = new GUIWindowRecord(id);
				list.windows[id] = record;
				windowOrderChanged = true;
			}
			if (!record.moved) record.rect = clientRect;
			record.moved = false;
			record.callback = callback;
			record.style = style;
			record.fixedSize = fixedSize;
			record.title.text = title.text;
			record.title.image = title.image;
			record.title.tooltip = title.tooltip;
			record.used = true;
			record.enabled = controlsEnabled;
			record.tintColor = s_Tint;
			record.backgroundTint = s_BackgroundTint;
			record.contentTint = s_ContentTint;
			record.matrix = guiMatrix;
			record.skin = s_Skin;
			return record.rect;
		}

		public static void WindowDragArea() { WindowDragArea(new Rect(0, 0, 10000, 10000)); }

		public static void WindowDragArea(Rect position)
		{
			GUIUtility.RequireGUIPass();
			GUIWindowRecord window = currentWindow;
			if (window == null)
			{
				Debug.ReportError("WindowDragArea can only be used inside a window callback");
				return;
			}
			int id = GUIUtility.AllocateControlID(2);
			// Keyed by its own id: another id's state must never be replaced.
			GUIWindowDragRecord drag = (GUIWindowDragRecord)GUIUtility.GetControlState(typeof(GUIWindowDragRecord), id);
			Event e = current;
			switch (e.TypeForControl(id))
			{
				case EventType.MouseDown:
					if (position.Contains(e.pointerPosition) && GUIUtility.pressedControl == 0)
					{
						GUIUtility.pressedControl = id;
						e.MarkUsed();
						Vector2 absolute = GUIClip.GetAbsoluteMousePosition();
						Vector3 corner = window.matrix.TransformPointProjective(new Vector3(window.rect.x, window.rect.y, 0));
						drag.dragStartPoint = absolute - new Vector2(corner.x, corner.y);
						drag.dragStartRect = window.rect;
					}
					break;
				case EventType.MouseUp:
					if (GUIUtility.pressedControl == id)
					{
						GUIUtility.pressedControl = 0;
						e.MarkUsed();
					}
					break;
				case EventType.MouseDrag:
					if (GUIUtility.pressedControl == id)
					{
						Vector2 absolute = GUIClip.GetAbsoluteMousePosition() - drag.dragStartPoint;
						Vector3 p = Matrix4x4.Inverse(window.matrix).TransformPointProjective(new Vector3(absolute.x, absolute.y, 0));
						window.rect = new Rect(p.x, p.y, drag.dragStartRect.width, drag.dragStartRect.height);
						window.moved = true;
						e.MarkUsed();
					}
					break;
			}
		}

		public static void MoveWindowToFront(int id)
		{
			GUIUtility.RequireGUIPass();
			GUIWindowRecord record = GUIWindowList.current.Lookup(id);
			if (record == null) return;
			int smallest = 0;
			foreach (GUIWindowRecord other in GUIWindowList.current.windows.Values) smallest = Math.Min(smallest, other.depth);
			record.depth = smallest - 1;
			windowOrderChanged = true;
		}

		public static void MoveWindowToBack(int id)
		{
			GUIUtility.RequireGUIPass();
			GUIWindowRecord record = GUIWindowList.current.Lookup(id);
			if (record == null) return;
			int largest = 0;
			foreach (GUIWindowRecord other in GUIWindowList.current.windows.Values) largest = Math.Max(largest, other.depth);
			record.depth = largest + 1;
			windowOrderChanged = true;
		}

		public static void SetFocusedWindow(int id)
		{
			GUIUtility.RequireGUIPass();
			focusedWindowID = id;
		}

		public static void ClearFocusedWindow()
		{
			GUIUtility.RequireGUIPass();
			focusedWindowID = -1;
		}

		// Front-most first.
		public static List<GUIWindowRecord> WindowsByDepth()
		{
			List<GUIWindowRecord> records = new List<GUIWindowRecord>();
			foreach (GUIWindowRecord record in GUIWindowList.current.windows.Values) records.Add(record);
			records.Sort(delegate (GUIWindowRecord a, GUIWindowRecord b) { return a.CompareTo(b); });
			return records;
		}

		public static GUIWindowRecord WindowUnderPointer()
		{
			foreach (GUIWindowRecord record in WindowsByDepth())
			{
				guiMatrix = record.matrix;
				if (record.rect.Contains(current.pointerPosition)) return record;
			}
			return null;
		}

		private static GUIWindowRecord FocusedWindow()
		{
			return GUIWindowList.current.windows[focusedWindowID] as GUIWindowRecord;
		}

		// The windows pass of every delivered event: input reaches the target
		// window before the scripts of positive depth.
		public static void BeginWindows(Event e, int skinMode, IDList idList, int ownerID)
		{
			GUILayoutState saved = GUILayoutEngine.SaveTree();
			GUIWindowList list;
			if (ownerID == 0)
			{
				if (sharedWindowList == null) sharedWindowList = new GUIWindowList();
				list = sharedWindowList;
			}
			else
			{
				if (GUIWindowList.ownerLists == null) GUIWindowList.ownerLists = new Hashtable();
				list = GUIWindowList.ownerLists[ownerID] as GUIWindowList;
				if (list == null)
				{
					list = new GUIWindowList();
					GUIWindowList.ownerLists[ownerID] = list;
				}
			}
			GUIWindowList.current = list;
			list.lastFrame = GUIUtility.passFrame;
			Matrix4x4 matrix = guiMatrix;
			EventType type = current.eventType;
			if (type == EventType.Repaint) return;
			GUIWindowRecord target = null;
			try
			{
				switch (type)
				{
					case EventType.Layout:
						foreach (GUIWindowRecord record in list.windows.Values) record.used = false;
						break;
					case EventType.MouseDown:
						focusedWindowID = -1;
						foreach (GUIWindowRecord record in WindowsByDepth())
						{
							guiMatrix = record.matrix;
							if (record.rect.Contains(current.pointerPosition))
							{
								target = record;
								focusedWindowID = record.id;
								record.depth = -1;
								break;
							}
						}
						if (target != null || windowOrderChanged)
						{
							int depth = 0;
							foreach (GUIWindowRecord record in WindowsByDepth()) record.depth = depth++;
							windowOrderChanged = false;
						}
						break;
					case EventType.MouseUp:
					case EventType.MouseDrag:
						target = GUIUtility.pressedControl == 0 ? WindowUnderPointer() : FocusedWindow();
						break;
					case EventType.DragUpdated:
					case EventType.DragPerform:
					case EventType.DragExited:
						target = WindowUnderPointer();
						break;
					default:
						target = FocusedWindow();
						break;
				}
				if (target != null)
				{
					target.ApplyGUIState();
					IDList savedList = GUIUtility.currentIDList;
					bool layout = type == EventType.Layout;
					GUIUtility.SetIDListAndBeginPass(idList, target.id, true, layout, true);
					try
					{
						target.Run();
					}
					finally
					{
						GUIUtility.SetIDListAndBeginPass(savedList, 0, false, layout, false);
					}
					GUIUtility.SetDidGUIWindowsEatLastEvent(true);
				}
			}
			finally
			{
				guiMatrix = matrix;
				GUILayoutEngine.RestoreTree(saved);
			}
		}

		// At the end of the pass of the script that draws the windows: lays
		// the declared windows out on Layout (dropping the others) and draws
		// them back to front on Repaint.
		public static void EndWindows(IDList idList)
		{
			GUILayoutState saved = GUILayoutEngine.SaveTree();
			try
			{
				ResetPassState();
				EventType type = current.eventType;
				if (type == EventType.Repaint)
				{
					IDList savedList = GUIUtility.currentIDList;
					List<GUIWindowRecord> records = WindowsByDepth();
					for (int i = records.Count - 1; i >= 0; --i)
					{
						GUIWindowRecord record = records[i];
						record.ApplyGUIState();
						bool inside = record.rect.Contains(current.pointerPosition);
						if (record.style != GUIStyle.none)
							record.style.Draw(record.rect, record.title, inside, false, focusedWindowID == record.id, false);
						if (inside) GUIUtility.SetMouseUsed(true);
						GUIUtility.SetIDListAndBeginPass(idList, record.id, true, false, true);
						record.Run();
					}
					GUIUtility.SetIDListAndBeginPass(savedList, 0, false, false, false);
				}
				else if (type == EventType.Layout)
				{
					IDList savedList = GUIUtility.currentIDList;
					Hashtable kept = new Hashtable();
					// A callback may declare windows: walk a copy.
					List<GUIWindowRecord> declared = new List<GUIWindowRecord>();
					foreach (GUIWindowRecord record in GUIWindowList.current.windows.Values)
						if (record.used) declared.Add(record);
					foreach (GUIWindowRecord record in declared)
					{
						GUILayoutConstraint[] constraints = record.fixedSize
							? new GUILayoutConstraint[] { GUIAutoLayout.FixedWidthOption(record.rect.width), GUIAutoLayout.FixedHeightOption(record.rect.height) }
							: null;
						GUILayoutEngine.BeginWindowPass(record.id, record.style, constraints);
						record.ApplyGUIState();
						GUIUtility.SetIDListAndBeginPass(idList, record.id, true, true, true);
						record.Run();
						GUILayoutEngine.LayoutAll();
						kept[record.id] = record;
					}
					GUIUtility.SetIDListAndBeginPass(savedList, 0, false, true, false);
					GUIWindowList.current.windows = kept;
					GUIWindowList.current.lastFrame = GUIUtility.passFrame;
				}
			}
			finally
			{
				GUILayoutEngine.RestoreTree(saved);
			}
		}

		public static void FinishWindows(IDList idList) { EndWindows(idList); }
	}
}
