using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// What a control shows: a text, an image and a tooltip.
	[StructLayout(LayoutKind.Sequential)]
	public class GUIControlContent
	{
		private string m_Text = "";
		private Texture m_Image;
		private string m_Tooltip = "";

		public static GUIControlContent none;
		private static GUIControlContent s_Text;
		private static GUIControlContent s_Image;
		private static GUIControlContent s_TextImage;

		static GUIControlContent()
		{
			none = new GUIControlContent("");
			s_Text = new GUIControlContent();
			s_Image = new GUIControlContent();
			s_TextImage = new GUIControlContent();
		}

		public GUIControlContent() {}
		public GUIControlContent(string text) { m_Text = text; }
		public GUIControlContent(Texture image) { m_Image = image; }
		public GUIControlContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }

		public GUIControlContent(GUIControlContent other)
		{
			m_Text = other.m_Text;
			m_Image = other.m_Image;
			m_Tooltip = other.m_Tooltip;
		}

		public string text { get { return m_Text; } set { m_Text = value; } }
		public Texture image { get { return m_Image; } set { m_Image = value; } }
		public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

		// The shared scratch contents the controls reuse instead of allocating.
		internal static GUIControlContent TempText(string text)
		{
			s_Text.m_Text = text;
			return s_Text;
		}

		internal static GUIControlContent TempImage(Texture image)
		{
			s_Image.m_Image = image;
			return s_Image;
		}

		internal static GUIControlContent TempTextImage(string text, Texture image)
		{
			s_TextImage.m_Text = text;
			s_TextImage.m_Image = image;
			return s_TextImage;
		}

		internal static GUIControlContent[] TempTexts(string[] texts)
		{
			GUIControlContent[] result = new GUIControlContent[texts.Length];
			for (int i = 0; i < texts.Length; ++i) result[i] = new GUIControlContent(texts[i]);
			return result;
		}

		internal static GUIControlContent[] TempImages(Texture[] images)
		{
			GUIControlContent[] result = new GUIControlContent[images.Length];
			for (int i = 0; i < images.Length; ++i) result[i] = new GUIControlContent(images[i]);
			return result;
		}

		// The hint of a control id asked for with this content.
		internal int HashHint()
		{
			return string.IsNullOrEmpty(m_Text) ? 0 : unchecked(m_Text.GetHashCode() * 37);
		}
	}

	// A per-control state object that hears when its control gains or loses
	// the keyboard focus.
	public interface GUIFocusListener
	{
		void OnFocus();
		void OnLostFocus();
	}

	// Where a named control lives: its window, id and script.
	internal sealed class GUIFocusRecord
	{
		internal int windowID;
		internal int controlID;
		internal int scriptInstanceID;

		internal GUIFocusRecord(int windowID, int controlID, int scriptInstanceID)
		{
			this.windowID = windowID;
			this.controlID = controlID;
			this.scriptInstanceID = scriptInstanceID;
		}

		internal void Apply()
		{
			GUIUtility.SetKeyboardControl(controlID);
			GUI.SetFocusedWindow(windowID);
			GUIUtility.SetKeyboardScriptInstanceID(scriptInstanceID);
		}
	}

	internal enum TabSearchState
	{
		Idle = 0,
		SeekingCurrent = 1,
		FoundCurrent = 2,
		FoundNext = 3,
	}

	// The control-id list of one script object (or of the in-game windows):
	// the native list hands out ids that stay the same from pass to pass.
	// The per-id state objects and the named controls are shared by all
	// lists; what is not asked for in a while is dropped (ids are never
	// reused, so a dropped entry cannot be asked for by another control).
	[StructLayout(LayoutKind.Sequential)]
	public sealed class IDList
	{
		internal IntPtr nativeList;
		internal List<int> focusList = new List<int>();

		internal static Dictionary<int, TrackedState> stateObjects = new Dictionary<int, TrackedState>();
		internal static Hashtable taggedControls = new Hashtable();
		internal static string pendingTag;

		internal sealed class TrackedState
		{
			internal object state;
			internal int lastFrame;
		}

		internal IDList(IntPtr list)
		{
			nativeList = list;
		}

		internal int NextID(int hint, int focus)
		{
			return NextID(hint, focus, GUIUtility.noPosition);
		}

		internal int NextID(int hint, int focus, Rect position)
		{
			Event current = Event.currentEvent;
			if (current != null && current.rawType == EventType.Used) return -1;
			int id = CalculateNextFromHintList(nativeList, hint);
			if (pendingTag != null)
			{
				int window = GUI.currentWindow != null ? GUI.currentWindow.id : -1;
				taggedControls[pendingTag] = new GUIFocusRecord(window, id, GUIUtility.scriptInstanceID);
				pendingTag = null;
			}
			if (current != null && current.rawType != EventType.Layout && current.rawType == EventType.KeyDown &&
				GUI.controlsEnabled && GUIUtility.TakesKeyboardFocus(focus))
			{
				focusList.Add(id);
				GUIUtility.AdvanceTabSearch(id);
			}
			if (position.x != GUIUtility.noPosition.x || position.y != GUIUtility.noPosition.y ||
				position.width != GUIUtility.noPosition.width || position.height != GUIUtility.noPosition.height)
			{
				if (id == GUIUtility.keyboardControl) GUIUtility.revealView = GUI.CurrentScrollViewState();
				GUIUtility.RecordControlRect(id, position);
			}
			return id;
		}

		internal void BeginPass(bool clearFocus)
		{
			ResetIdx(nativeList);
			if (clearFocus) focusList.Clear();
		}

		// The state of exactly this type under the id, made when missing.
		internal static object GetControlState(Type type, int id)
		{
			TrackedState tracked;
			if (!stateObjects.TryGetValue(id, out tracked))
			{
				tracked = new TrackedState();
				stateObjects[id] = tracked;
			}
			if (tracked.state == null || tracked.state.GetType() != type) tracked.state = Activator.CreateInstance(type);
			tracked.lastFrame = GUIUtility.passFrame;
			return tracked.state;
		}

		internal static object QueryControlState(Type type, int id)
		{
			TrackedState tracked;
			if (!stateObjects.TryGetValue(id, out tracked)) return null;
			if (!type.IsInstanceOfType(tracked.state)) return null;
			tracked.lastFrame = GUIUtility.passFrame;
			return tracked.state;
		}

		internal void SkipToControlID(int id)
		{
			Internal_SkipToControlID(nativeList, id);
		}

		internal static void Prune(int oldestKept)
		{
			List<int> stale = null;
			foreach (KeyValuePair<int, TrackedState> entry in stateObjects)
				if (entry.Value.lastFrame < oldestKept)
				{
					if (stale == null) stale = new List<int>();
					stale.Add(entry.Key);
				}
			if (stale != null)
				foreach (int id in stale) stateObjects.Remove(id);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void ResetIdx(IntPtr list);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern int CalculateNextFromHintList(IntPtr list, int hint);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_SkipToControlID(IntPtr list, int id);
	}

	// The backbone of the GUI: the begin and end of each script object's GUI
	// pass, control ids, the pressed and the keyboard control with tab focus
	// travel, per-control state, named controls and the pass's skin.
	public sealed class GUIUtility
	{
		internal static readonly Rect noPosition = new Rect(0, 0, 1, 1);
		internal static GUIScrollViewRecord revealView;
		internal static Dictionary<int, TrackedRect> controlRects = new Dictionary<int, TrackedRect>();
		internal static TabSearchState tabSearchState = TabSearchState.Idle;
		internal static int tabFirstID;
		internal static int tabPreviousID;
		internal static int tabNextID;
		internal static int tabLastID;
		internal static IDList currentIDList;
		internal static int pressedControl;
		internal static int keyboardControl;
		internal static int skinMode;
		internal static int scriptInstanceID;
		internal static bool inGUIPass;

		// Frames an id, a state object or a layout state is kept without use.
		internal const int kKeepFrames = 600;
		internal static int passFrame;
		private static int s_LastPruneFrame;

		internal struct TrackedRect
		{
			internal Rect rect;
			internal int lastFrame;
		}

		public static void BeginGUI(Event e, int skin, int instanceID, bool useGUILayout, IDList idList)
		{
			inGUIPass = true;
			skinMode = skin;
			scriptInstanceID = instanceID;
			NoteFrame();
			GUI.currentSkin = null;
			Event.currentEvent = e;
			GUI.explicitTip = "";
			GUI.ResetPassState();
			// A pass left by an exception may have left its scroll views open.
			GUI.scrollViewStates.Clear();
			GUIClip.Begin(e);
			SetIDListAndBeginPass(idList, instanceID, false, e.rawType == EventType.Layout, true);
			if (useGUILayout) GUILayoutEngine.BeginPass(instanceID);
			GUI.valueChanged = false;
		}

		public static void EndGUI(int layoutMode, int drawWindows, IDList idList)
		{
			try
			{
				currentIDList = idList;
				if (layoutMode != 0 && Event.currentEvent.rawType == EventType.Layout) GUILayoutEngine.PerformLayout();
				if (drawWindows != 0) GUI.EndWindows(GetInGameWindowsIDList());
				// A script that destroyed itself in its pass has no list to rewind.
				SetIDListAndBeginPass(idList, scriptInstanceID, false, false, idList != null && idList.nativeList != IntPtr.Zero);
				GUIClip.End((int)Event.currentEvent.rawType);
			}
			finally
			{
				Event.currentEvent = null;
				Internal_ExitGUI();
				inGUIPass = false;
				currentIDList = null;
			}
		}

		public static bool EndGUIFromException(Exception exception)
		{
			if (exception == null) return false;
			if (!(exception is GUIExitException) && !(exception.InnerException is GUIExitException)) return false;
			try
			{
				GUIClip.EndThroughException();
			}
			finally
			{
				Internal_ExitGUI();
				inGUIPass = false;
				currentIDList = null;
			}
			return true;
		}

		internal static void RequireGUIPass()
		{
			if (!inGUIPass) throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
		}

		// Leaves the running GUI pass at once, without an error.
		public static void AbortGUIPass()
		{
			throw new GUIExitException();
		}

		public static int AllocateControlID(int focus) { return currentIDList.NextID(0, focus); }
		public static int AllocateControlID(int hint, int focus) { return currentIDList.NextID(hint, focus); }
		public static int AllocateControlID(GUIControlContent content, int focus) { return currentIDList.NextID(content.HashHint(), focus); }
		public static int AllocateControlID(int focus, Rect position) { return currentIDList.NextID(0, focus, position); }
		public static int AllocateControlID(int hint, int focus, Rect position) { return currentIDList.NextID(hint, focus, position); }
		public static int AllocateControlID(GUIControlContent content, int focus, Rect position) { return currentIDList.NextID(content.HashHint(), focus, position); }

		public static object GetControlState(Type type, int id) { return IDList.GetControlState(type, id); }
		public static object QueryControlState(Type type, int id) { return IDList.QueryControlState(type, id); }

		internal static void SetIDListAndBeginPass(IDList list, int instanceID, bool isWindow, bool isLayout, bool reset)
		{
			currentIDList = list;
			GUILayoutEngine.SelectState(instanceID, isWindow);
			if (reset && list != null) list.BeginPass(isLayout);
		}

		internal static void SkipToControlID(int id) { currentIDList.SkipToControlID(id); }

		public static int GetPressedControl() { return pressedControl; }
		public static void SetPressedControl(int id) { pressedControl = id; }

		public static int GetKeyboardControl() { return keyboardControl; }

		// Moves the keyboard focus, telling the old and the new holder.
		public static void SetKeyboardControl(int id)
		{
			GUIFocusListener old = QueryControlState(typeof(GUIFocusListener), keyboardControl) as GUIFocusListener;
			if (old != null) old.OnLostFocus();
			keyboardControl = id;
			SetKeyboardScriptInstanceID(scriptInstanceID);
			GUIFocusListener gained = QueryControlState(typeof(GUIFocusListener), id) as GUIFocusListener;
			if (gained != null) gained.OnFocus();
		}

		internal static int Internal_GetKeyboardControl() { return keyboardControl; }
		internal static void Internal_SetKeyboardControl(int id) { keyboardControl = id; }

		internal static void BeginTabControlSearch()
		{
			tabSearchState = TabSearchState.SeekingCurrent;
			tabFirstID = 0;
			tabPreviousID = 0;
			tabNextID = 0;
			tabLastID = 0;
		}

		internal static void AdvanceTabSearch(int id)
		{
			switch (tabSearchState)
			{
				case TabSearchState.SeekingCurrent:
					if (tabFirstID == 0) tabFirstID = id;
					if (id != keyboardControl) tabPreviousID = id;
					else tabSearchState = TabSearchState.FoundCurrent;
					tabLastID = id;
					break;
				case TabSearchState.FoundCurrent:
					tabNextID = id;
					tabSearchState = TabSearchState.FoundNext;
					tabLastID = id;
					break;
				case TabSearchState.FoundNext:
					tabLastID = id;
					break;
			}
		}

		internal static void EndTabControlSearch(int direction)
		{
			TabSearchState state = tabSearchState;
			tabSearchState = TabSearchState.Idle;
			if (state == TabSearchState.Idle)
			{
				Debug.ReportError("A tab search ended that was never begun (direction " + direction + ")");
				return;
			}
			if (direction == 1)
				keyboardControl = state == TabSearchState.FoundNext ? tabNextID : tabFirstID;
			else if (direction == -1)
				keyboardControl = state == TabSearchState.SeekingCurrent ? tabLastID
					: (tabPreviousID != 0 ? tabPreviousID : tabLastID);
		}

		internal static void MoveKeyboardFocus(int fromID, bool forward, bool handOff)
		{
			List<int> list = currentIDList.focusList;
			int n = list.Count;
			int i = fromID == -1 ? -1 : list.IndexOf(fromID);
			if (i == -1) i = forward ? -1 : n;
			int j = forward ? i + 1 : i - 1;
			if (j >= n)
			{
				if (handOff) SetKeyboardDirection(1);
				else if (n > 0) SetKeyboardControl(list[0]);
			}
			else if (j < 0)
			{
				if (handOff) SetKeyboardDirection(-1);
				else if (n > 0) SetKeyboardControl(list[n - 1]);
			}
			else
			{
				SetKeyboardControl(list[j]);
			}
		}

		// On a tab key-down, focus moves within this script's controls.
		public static void HandleTabKey()
		{
			Event e = Event.currentEvent;
			if (e == null || e.rawType != EventType.KeyDown || e.pressedKey != KeyCode.Tab) return;
			if (currentIDList.focusList.Contains(keyboardControl))
				MoveKeyboardFocus(keyboardControl, !e.shiftHeld, false);
		}

		public static void MoveFocusAndReveal(bool forward)
		{
			int old = keyboardControl;
			MoveKeyboardFocus(keyboardControl, forward, true);
			TrackedRect tracked;
			if (keyboardControl != old && revealView != null && controlRects.TryGetValue(keyboardControl, out tracked))
				revealView.RevealRect(tracked.rect);
		}

		public static void ForgetControlRects()
		{
			controlRects.Clear();
			revealView = null;
		}

		internal static void RecordControlRect(int id, Rect position)
		{
			TrackedRect tracked;
			tracked.rect = position;
			tracked.lastFrame = passFrame;
			controlRects[id] = tracked;
		}

		internal static bool TakesKeyboardFocus(int focus) { return focus != 0 && focus != 2; }

		public static void TagNextControl(string tag) { IDList.pendingTag = tag; }

		public static void FocusTaggedControl(string tag)
		{
			GUIFocusRecord record = tag == null ? null : IDList.taggedControls[tag] as GUIFocusRecord;
			if (record != null && record.controlID != keyboardControl) record.Apply();
		}

		public static string GetFocusedControlTag()
		{
			if (keyboardControl < 0) return "";
			foreach (DictionaryEntry entry in IDList.taggedControls)
			{
				GUIFocusRecord record = entry.Value as GUIFocusRecord;
				if (record != null && record.controlID == keyboardControl) return entry.Key as string;
			}
			return "";
		}

		private static GUISkin s_PlainSkin;

		// Player data without the built-in skin still gets a GUI: plain
		// styles, reported once.
		internal static GUISkin GetPassSkin()
		{
			GUISkin skin = LoadBuiltinSkin(skinMode);
			if (skin != null) return skin;
			if (object.ReferenceEquals(s_PlainSkin, null))
			{
				Debug.ReportWarning("The player data has no built-in GUI skin " + skinMode + ": the GUI draws with plain styles");
				s_PlainSkin = GUISkin.CreatePlain();
			}
			return s_PlainSkin;
		}

		public static GUISkin LoadBuiltinSkin(int index)
		{
			return Internal_LoadSkin(index, typeof(GUISkin)) as GUISkin;
		}

		public static bool IsMouseUsed() { return GetMouseUsed(); }
		public static void SetMouseUsedFlag(bool used) { SetMouseUsed(used); }
		public static int GetScriptInstanceID() { return scriptInstanceID; }

		public static Vector2 GUIPointToScreen(Vector2 point) { return GUIClip.Unclip(point); }
		public static Vector2 ScreenPointToGUI(Vector2 point) { return GUIClip.Clip(point); }

		public static void RotateGUIAroundPoint(float angle, Vector2 pivot)
		{
			TransformGUIAround(pivot, Quaternion.Euler(0, 0, angle), new Vector3(1, 1, 1));
		}

		public static void ScaleGUIAroundPoint(Vector2 scale, Vector2 pivot)
		{
			TransformGUIAround(pivot, Quaternion.identity, new Vector3(scale.x, scale.y, 1));
		}

		private static void TransformGUIAround(Vector2 pivot, Quaternion rotation, Vector3 scale)
		{
			Matrix4x4 m = GUI.guiMatrix;
			GUI.guiMatrix = Matrix4x4.identity;
			Vector2 p2 = GUIPointToScreen(pivot);
			Vector3 p = new Vector3(p2.x, p2.y, 0);
			GUI.guiMatrix = Matrix4x4.TRS(p, rotation, scale) *
				Matrix4x4.TRS(new Vector3(-p.x, -p.y, -p.z), Quaternion.identity, new Vector3(1, 1, 1)) * m;
		}

		// Per frame: entries nobody asked for in kKeepFrames frames are dropped
		// (changing ids would otherwise grow these tables all run long).
		private static void NoteFrame()
		{
			int frame = Time.frameCount;
			if (frame == passFrame) return;
			passFrame = frame;
			if (frame - s_LastPruneFrame < kKeepFrames) return;
			s_LastPruneFrame = frame;
			int oldest = frame - kKeepFrames;
			IDList.Prune(oldest);
			List<int> stale = null;
			foreach (KeyValuePair<int, TrackedRect> entry in controlRects)
				if (entry.Value.lastFrame < oldest)
				{
					if (stale == null) stale = new List<int>();
					stale.Add(entry.Key);
				}
			if (stale != null)
				foreach (int id in stale) controlRects.Remove(id);
			List<object> staleTags = null;
			foreach (DictionaryEntry entry in IDList.taggedControls)
			{
				GUIFocusRecord record = entry.Value as GUIFocusRecord;
				if (record == null || !IDList.stateObjects.ContainsKey(record.controlID) &&
					!controlRects.ContainsKey(record.controlID) && record.controlID != keyboardControl)
				{
					if (staleTags == null) staleTags = new List<object>();
					staleTags.Add(entry.Key);
				}
			}
			if (staleTags != null)
				foreach (object tag in staleTags) IDList.taggedControls.Remove(tag);
			GUILayoutEngine.Prune(oldest);
			GUIWindowList.Prune();
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_ExitGUI();

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern object Internal_LoadSkin(int skinIndex, Type type);

		// The application's copy buffer.
		public static extern string systemCopyBuffer
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern bool textFieldInput
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void SetHasKeyboardControl(bool has);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void SetMouseUsed(bool used);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern bool GetMouseUsed();

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void SetDidGUIWindowsEatLastEvent(bool ate);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void SetKeyboardScriptInstanceID(int instanceID);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern bool CurrentScriptHasKeyboardFocus();

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern int GetKeyboardDirection();

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void SetKeyboardDirection(int direction);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern IDList GetInGameWindowsIDList();
	}

	// The copy buffer as the text editor reaches it; tests put their own in.
	public static class CopyBuffer
	{
		public delegate string Reader();
		public delegate void Writer(string text);

		private static Reader s_Reader;
		private static Writer s_Writer;

		// Null for both restores the application's copy buffer.
		public static void Install(Reader reader, Writer writer)
		{
			s_Reader = reader;
			s_Writer = writer;
		}

		internal static string Get()
		{
			return s_Reader != null ? s_Reader() : GUIUtility.systemCopyBuffer;
		}

		internal static void Set(string text)
		{
			if (s_Writer != null) s_Writer(text);
			else GUIUtility.systemCopyBuffer = text;
		}
	}
}
