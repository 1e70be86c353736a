using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// A font asset: glyphs in a texture, drawn by GUI texts and styles.
	public sealed class Font : Object
	{
	}

	// One state's look within a GUI style: the background image and the
	// text colour. A style owns its states; changing one re-applies the
	// style's native cache.
	[Serializable]
	[StructLayout(LayoutKind.Sequential)]
	public sealed class StyleAppearance
	{
		[SerializeField] private Texture2D m_Background;
		[SerializeField] private Color m_TextColor = new Color(0, 0, 0, 1);
		[NonSerialized] internal GUIStyle m_Owner;

		public StyleAppearance() {}

		public Texture2D background
		{
			get { return m_Background; }
			set { m_Background = value; Changed(); }
		}

		public Color textColor
		{
			get { return m_TextColor; }
			set { m_TextColor = value; Changed(); }
		}

		// Copies the other state's values (never shares it).
		public void Assign(StyleAppearance other)
		{
			m_Background = other.m_Background;
			m_TextColor = other.m_TextColor;
			Changed();
		}

		private void Changed()
		{
			if (m_Owner != null) m_Owner.ApplyToCache();
		}
	}

	// How a GUI control looks: eight states, four inset records, font and
	// text placement. The engine draws and measures from a native copy of
	// these values, refreshed by ApplyToCache.
	[Serializable]
	[StructLayout(LayoutKind.Sequential)]
	public sealed class GUIStyle
	{
		[NonSerialized] internal IntPtr m_Ptr;
		[SerializeField] private string m_Name = "";
		[SerializeField] private StyleAppearance m_Normal = new StyleAppearance();
		[SerializeField] private StyleAppearance m_Hover = new StyleAppearance();
		[SerializeField] private StyleAppearance m_Active = new StyleAppearance();
		[SerializeField] private StyleAppearance m_Focused = new StyleAppearance();
		[SerializeField] private StyleAppearance m_OnNormal = new StyleAppearance();
		[SerializeField] private StyleAppearance m_OnHover = new StyleAppearance();
		[SerializeField] private StyleAppearance m_OnActive = new StyleAppearance();
		[SerializeField] private StyleAppearance m_OnFocused = new StyleAppearance();
		[SerializeField] private RectInsets m_Border = new RectInsets();
		[SerializeField] private RectInsets m_Padding = new RectInsets();
		[SerializeField] private RectInsets m_Margin = new RectInsets();
		[SerializeField] private RectInsets m_Overflow = new RectInsets();
		[SerializeField] private Font m_Font;
		[SerializeField] private int m_ImagePosition;
		[SerializeField] private int m_Alignment;
		[SerializeField] private bool m_WordWrap;
		[SerializeField] private int m_TextClipping = 1;
		[SerializeField] private Vector2 m_ContentOffset;
		[SerializeField] private Vector2 m_ClipOffset;
		[SerializeField] private float m_FixedWidth;
		[SerializeField] private float m_FixedHeight;
		[SerializeField] private int m_FontSize;
		[SerializeField] private int m_FontStyle;
		[SerializeField] private bool m_StretchWidth = true;
		[SerializeField] private bool m_StretchHeight;

		public static bool showKeyboardFocus;
		public static GUIStyle none;

		static GUIStyle()
		{
			showKeyboardFocus = true;
			none = new GUIStyle();
		}

		public GUIStyle()
		{
			Init();
			Adopt();
			ApplyToCache();
		}

		public GUIStyle(GUIStyle other)
		{
			Init();
			m_Normal.Assign(other.m_Normal);
			m_Hover.Assign(other.m_Hover);
			m_Active.Assign(other.m_Active);
			m_Focused.Assign(other.m_Focused);
			m_OnNormal.Assign(other.m_OnNormal);
			m_OnHover.Assign(other.m_OnHover);
			m_OnActive.Assign(other.m_OnActive);
			m_OnFocused.Assign(other.m_OnFocused);
			m_Border.Assign(other.m_Border);
			m_Padding.Assign(other.m_Padding);
			m_Margin.Assign(other.m_Margin);
			m_Overflow.Assign(other.m_Overflow);
			m_Font = other.m_Font;
			m_ImagePosition = other.m_ImagePosition;
			m_Alignment = other.m_Alignment;
			m_WordWrap = other.m_WordWrap;
			m_TextClipping = other.m_TextClipping;
			m_ContentOffset = other.m_ContentOffset;
			m_ClipOffset = other.m_ClipOffset;
			m_FixedWidth = other.m_FixedWidth;
			m_FixedHeight = other.m_FixedHeight;
			m_FontSize = other.m_FontSize;
			m_FontStyle = other.m_FontStyle;
			m_StretchWidth = other.m_StretchWidth;
			m_StretchHeight = other.m_StretchHeight;
			m_Name = other.m_Name;
			Adopt();
			ApplyToCache();
		}

		~GUIStyle()
		{
			Cleanup();
		}

		public string name { get { return m_Name; } set { m_Name = value; } }

		public StyleAppearance normal { get { return m_Normal; } set { m_Normal.Assign(value); } }
		public StyleAppearance hover { get { return m_Hover; } set { m_Hover.Assign(value); } }
		public StyleAppearance active { get { return m_Active; } set { m_Active.Assign(value); } }
		public StyleAppearance focused { get { return m_Focused; } set { m_Focused.Assign(value); } }
		public StyleAppearance onNormal { get { return m_OnNormal; } set { m_OnNormal.Assign(value); } }
		public StyleAppearance onHover { get { return m_OnHover; } set { m_OnHover.Assign(value); } }
		public StyleAppearance onActive { get { return m_OnActive; } set { m_OnActive.Assign(value); } }
		public StyleAppearance onFocused { get { return m_OnFocused; } set { m_OnFocused.Assign(value); } }

		public RectInsets border { get { return m_Border; } set { m_Border.Assign(value); } }
		public RectInsets padding { get { return m_Padding; } set { m_Padding.Assign(value); } }
		public RectInsets margin { get { return m_Margin; } set { m_Margin.Assign(value); } }
		public RectInsets overflow { get { return m_Overflow; } set { m_Overflow.Assign(value); } }

		public int imagePosition { get { return m_ImagePosition; } }
		public Vector2 contentOffset { set { m_ContentOffset = value; ApplyToCache(); } }
		public Vector2 clipOffset { set { m_ClipOffset = value; ApplyToCache(); } }
		public float fixedWidth { get { return m_FixedWidth; } }
		public float fixedHeight { get { return m_FixedHeight; } }
		public bool stretchWidth { get { return m_StretchWidth; } set { m_StretchWidth = value; ApplyToCache(); } }
		public bool stretchHeight { get { return m_StretchHeight; } set { m_StretchHeight = value; ApplyToCache(); } }

		public void ApplyToCache()
		{
			Internal_ApplyToCache(this);
		}

		// After the engine has read the style's fields from stored data.
		private void Apply()
		{
			Adopt();
			ApplyToCache();
		}

		private void Adopt()
		{
			m_Normal.m_Owner = this;
			m_Hover.m_Owner = this;
			m_Active.m_Owner = this;
			m_Focused.m_Owner = this;
			m_OnNormal.m_Owner = this;
			m_OnHover.m_Owner = this;
			m_OnActive.m_Owner = this;
			m_OnFocused.m_Owner = this;
			m_Border.m_Owner = this;
			m_Padding.m_Owner = this;
			m_Margin.m_Owner = this;
			m_Overflow.m_Owner = this;
		}

		// The native line height of the style's font, rounded.
		public float lineHeight
		{
			get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
		}

		// Draws the background of the state the flags choose, without content.
		public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
		{
			Internal_DrawArguments arguments = new Internal_DrawArguments();
			arguments.style = m_Ptr;
			arguments.position = position;
			Internal_Draw(ref arguments, isHover, isActive, on, hasKeyboardFocus);
		}

		// A style name stands for the current skin's style of that name.
		public static implicit operator GUIStyle(string styleName)
		{
			GUISkin skin = GUISkin.current;
			if (skin == null)
			{
				Debug.ReportError("Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI");
				return GUISkin.GetErrorStyle();
			}
			return skin.GetStyle(styleName);
		}

		public bool wordWrap { get { return m_WordWrap; } }

		// Wrapped text grows with less width: its height needs the width first.
		public bool isHeightDependentOnWidth
		{
			get { return m_FixedHeight == 0 && m_WordWrap && m_ImagePosition != 2; }
		}

		public void Draw(Rect position, GUIControlContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
		{
			Internal_DrawArguments arguments = new Internal_DrawArguments();
			arguments.style = m_Ptr;
			arguments.position = position;
			arguments.text = content.text;
			arguments.image = content.image;
			Internal_Draw(ref arguments, isHover, isActive, on, hasKeyboardFocus);
		}

		public void Draw(Rect position, GUIControlContent content, int controlID)
		{
			Draw(position, content, controlID, false);
		}

		// Hover, press and keyboard focus follow from the control's id.
		public void Draw(Rect position, GUIControlContent content, int controlID, bool on)
		{
			Event e = Event.currentEvent;
			bool inside = position.Contains(e.pointerPosition);
			bool visible = inside && GUIClip.enabled;
			int hot = GUIUtility.pressedControl;
			bool isHover = visible && (hot == controlID || hot == 0);
			if (visible) GUIUtility.SetMouseUsed(true);
			bool isActive = hot == controlID && GUI.controlsEnabled && inside;
			bool hasKeyboardFocus = GUIUtility.keyboardControl == controlID && GUI.controlsEnabled && showKeyboardFocus;
			Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
		}

		public void DrawCursor(Rect position, GUIControlContent content, int controlID, int cursorIndex)
		{
			Event e = Event.currentEvent;
			if (e == null || e.rawType != EventType.Repaint) return;
			ApplyToCache();
			Color cursorColor = CursorColor();
			INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content.text, content.image, cursorIndex, ref cursorColor);
		}

		public void DrawWithTextSelection(Rect position, GUIControlContent content, int controlID, int firstSelected, int lastSelected)
		{
			DrawWithTextSelection(position, content, controlID, firstSelected, lastSelected, false);
		}

		public void DrawWithTextSelection(Rect position, GUIControlContent content, int controlID, int firstSelected, int lastSelected, bool drawAsComposition)
		{
			Event e = Event.currentEvent;
			Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
			arguments.style = m_Ptr;
			arguments.text = content.text;
			arguments.image = content.image;
			arguments.position = position;
			arguments.firstPos = firstSelected;
			arguments.lastPos = lastSelected;
			arguments.cursorColor = CursorColor();
			GUISkin skin = GUISkin.current;
			arguments.selectionColor = skin != null ? skin.settings.selectionColor : new Color(0.5f, 0.5f, 1, 1);
			bool isHover = position.Contains(e.pointerPosition);
			bool isActive = GUIUtility.pressedControl == controlID;
			bool hasKeyboardFocus = GUIUtility.keyboardControl == controlID && showKeyboardFocus;
			Internal_DrawWithTextSelection(ref arguments, isHover, isActive, false, hasKeyboardFocus, drawAsComposition);
		}

		// The skin's cursor colour while the cursor blinks on, else clear.
		private static Color CursorColor()
		{
			GUISkin skin = GUISkin.current;
			if (skin == null) return new Color(1, 1, 1, 1);
			GUISettings settings = skin.settings;
			float speed = settings.cursorFlashSpeed;
			if (speed == 0) return settings.cursorColor;
			double phase = ((Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed) / speed;
			return phase < 0.5 ? settings.cursorColor : new Color(0, 0, 0, 0);
		}

		public Vector2 GetCursorPixelPosition(Rect position, GUIControlContent content, int cursorStringIndex)
		{
			ApplyToCache();
			Vector2 output;
			INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content.text, content.image, cursorStringIndex, out output);
			return output;
		}

		public int GetCursorStringIndex(Rect position, GUIControlContent content, Vector2 cursorPixelPosition)
		{
			ApplyToCache();
			return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content.text, content.image, ref cursorPixelPosition);
		}

		public Vector2 CalcSize(GUIControlContent content)
		{
			Vector2 size;
			Internal_CalcSize(m_Ptr, content.text, content.image, out size);
			return size;
		}

		public float CalcHeight(GUIControlContent content, float width)
		{
			return Internal_CalcHeight(m_Ptr, content.text, content.image, width);
		}

		public void CalcMinMaxWidth(GUIControlContent content, out float minWidth, out float maxWidth)
		{
			Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern float Internal_GetCursorFlashOffset();

		// The font styles without a font of their own use; null selects the
		// built-in one.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void SetDefaultFont(Font font);

		[StructLayout(LayoutKind.Sequential)]
		internal struct Internal_DrawArguments
		{
			public string text;
			public Texture image;
			public IntPtr style;
			public Rect position;
		}

		[StructLayout(LayoutKind.Sequential)]
		internal struct Internal_DrawWithTextSelectionArguments
		{
			public IntPtr style;
			public string text;
			public Texture image;
			public Rect position;
			public int firstPos;
			public int lastPos;
			public Color cursorColor;
			public Color selectionColor;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_Draw(ref Internal_DrawArguments arguments, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_DrawWithTextSelection(ref Internal_DrawWithTextSelectionArguments arguments, bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, string text, Texture image, int pos, ref Color cursorColor);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 size);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern float Internal_CalcHeight(IntPtr target, string text, Texture image, float width);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Internal_CalcMinMaxWidth(IntPtr target, string text, Texture image, out float minWidth, out float maxWidth);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern float Internal_GetLineHeight(IntPtr target);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, string text, Texture image, int cursorStringIndex, out Vector2 output);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, string text, Texture image, ref Vector2 cursorPixelPosition);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Init();

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Cleanup();

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_ApplyToCache(GUIStyle style);
	}
}
