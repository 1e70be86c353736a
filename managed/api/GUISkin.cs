using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The text-editing settings of a skin.
	[Serializable]
	[StructLayout(LayoutKind.Sequential)]
	public sealed class GUISettings
	{
		[SerializeField] private bool m_DoubleClickSelectsWord = true;
		[SerializeField] private bool m_TripleClickSelectsLine = true;
		[SerializeField] private Color m_CursorColor = new Color(1, 1, 1, 1);
		[SerializeField] private float m_CursorFlashSpeed = -1;
		[SerializeField] private Color m_SelectionColor = new Color(0.5f, 0.5f, 1, 1);

		public Color cursorColor { get { return m_CursorColor; } }
		public Color selectionColor { get { return m_SelectionColor; } }

		// Seconds of one on-and-off cycle of the text cursor; a negative
		// stored speed means the platform's.
		public float cursorFlashSpeed
		{
			get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern float Internal_GetCursorFlashSpeed();
	}

	public delegate void SkinChangedCallback();

	// The styles the GUI draws with when a script names none: one per kind
	// of control, custom styles found by name, a font and the text settings.
	[Serializable]
	[StructLayout(LayoutKind.Sequential)]
	public sealed class GUISkin : ScriptableObject
	{
		[SerializeField] private Font m_Font;
		[SerializeField] private GUIStyle m_box;
		[SerializeField] private GUIStyle m_button;
		[SerializeField] private GUIStyle m_toggle;
		[SerializeField] private GUIStyle m_label;
		[SerializeField] private GUIStyle m_textField;
		[SerializeField] private GUIStyle m_textArea;
		[SerializeField] private GUIStyle m_window;
		[SerializeField] private GUIStyle m_horizontalSlider;
		[SerializeField] private GUIStyle m_horizontalSliderThumb;
		[SerializeField] private GUIStyle m_verticalSlider;
		[SerializeField] private GUIStyle m_verticalSliderThumb;
		[SerializeField] private GUIStyle m_horizontalScrollbar;
		[SerializeField] private GUIStyle m_horizontalScrollbarThumb;
		[SerializeField] private GUIStyle m_horizontalScrollbarLeftButton;
		[SerializeField] private GUIStyle m_horizontalScrollbarRightButton;
		[SerializeField] private GUIStyle m_verticalScrollbar;
		[SerializeField] private GUIStyle m_verticalScrollbarThumb;
		[SerializeField] private GUIStyle m_verticalScrollbarUpButton;
		[SerializeField] private GUIStyle m_verticalScrollbarDownButton;
		[SerializeField] private GUIStyle m_ScrollView;
		[SerializeField] internal GUIStyle[] m_CustomStyles;
		[SerializeField] private GUISettings m_Settings = new GUISettings();
		[NonSerialized] private Hashtable m_Styles;

		internal static GUISkin current;
		public static SkinChangedCallback skinChanged;
		private static GUIStyle s_Error;

		// The role names the built-in styles are found under, in the order of
		// the style fields.
		internal static readonly string[] kRoleNames = {
			"box", "button", "toggle", "label", "window", "textfield", "textarea",
			"horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
			"horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
			"verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
			"scrollview",
		};

		static GUISkin()
		{
			s_Error = new GUIStyle();
		}

		public GUISkin()
		{
			m_CustomStyles = new GUIStyle[1];
		}

		// A skin of plain styles that lives only in managed code: no engine
		// object stands behind it, so no constructor of the engine runs.
		internal static GUISkin CreatePlain()
		{
			GUISkin skin = (GUISkin)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUISkin));
			skin.m_CustomStyles = new GUIStyle[0];
			skin.m_Settings = new GUISettings();
			skin.BuildStyleCache();
			return skin;
		}

		public Font font { get { return m_Font; } }
		public GUIStyle box { get { return m_box; } }
		public GUIStyle label { get { return m_label; } }
		public GUIStyle textField { get { return m_textField; } }
		public GUIStyle textArea { get { return m_textArea; } }
		public GUIStyle button { get { return m_button; } }
		public GUIStyle toggle { get { return m_toggle; } }
		public GUIStyle window { get { return m_window; } }
		public GUIStyle horizontalSlider { get { return m_horizontalSlider; } }
		public GUIStyle horizontalSliderThumb { get { return m_horizontalSliderThumb; } }
		public GUIStyle verticalSlider { get { return m_verticalSlider; } }
		public GUIStyle verticalSliderThumb { get { return m_verticalSliderThumb; } }
		public GUIStyle horizontalScrollbar { get { return m_horizontalScrollbar; } }
		public GUIStyle horizontalScrollbarThumb { get { return m_horizontalScrollbarThumb; } }
		public GUIStyle horizontalScrollbarLeftButton { get { return m_horizontalScrollbarLeftButton; } }
		public GUIStyle horizontalScrollbarRightButton { get { return m_horizontalScrollbarRightButton; } }
		public GUIStyle verticalScrollbar { get { return m_verticalScrollbar; } }
		public GUIStyle verticalScrollbarThumb { get { return m_verticalScrollbarThumb; } }
		public GUIStyle verticalScrollbarUpButton { get { return m_verticalScrollbarUpButton; } }
		public GUIStyle verticalScrollbarDownButton { get { return m_verticalScrollbarDownButton; } }
		public GUIStyle scrollView { get { return m_ScrollView; } }
		public GUISettings settings { get { return m_Settings; } }

		public static GUIStyle GetErrorStyle() { return s_Error; }

		private GUIStyle[] BuiltinStyles()
		{
			return new GUIStyle[] {
				m_box, m_button, m_toggle, m_label, m_window, m_textField, m_textArea,
				m_horizontalSlider, m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb,
				m_horizontalScrollbar, m_horizontalScrollbarThumb, m_horizontalScrollbarLeftButton, m_horizontalScrollbarRightButton,
				m_verticalScrollbar, m_verticalScrollbarThumb, m_verticalScrollbarUpButton, m_verticalScrollbarDownButton,
				m_ScrollView,
			};
		}

		internal void BuildStyleCache()
		{
			if (m_box == null) m_box = new GUIStyle();
			if (m_button == null) m_button = new GUIStyle();
			if (m_toggle == null) m_toggle = new GUIStyle();
			if (m_label == null) m_label = new GUIStyle();
			if (m_window == null) m_window = new GUIStyle();
			if (m_textField == null) m_textField = new GUIStyle();
			if (m_textArea == null) m_textArea = new GUIStyle();
			if (m_horizontalSlider == null) m_horizontalSlider = new GUIStyle();
			if (m_horizontalSliderThumb == null) m_horizontalSliderThumb = new GUIStyle();
			if (m_verticalSlider == null) m_verticalSlider = new GUIStyle();
			if (m_verticalSliderThumb == null) m_verticalSliderThumb = new GUIStyle();
			if (m_horizontalScrollbar == null) m_horizontalScrollbar = new GUIStyle();
			if (m_horizontalScrollbarThumb == null) m_horizontalScrollbarThumb = new GUIStyle();
			if (m_horizontalScrollbarLeftButton == null) m_horizontalScrollbarLeftButton = new GUIStyle();
			if (m_horizontalScrollbarRightButton == null) m_horizontalScrollbarRightButton = new GUIStyle();
			if (m_verticalScrollbar == null) m_verticalScrollbar = new GUIStyle();
			if (m_verticalScrollbarThumb == null) m_verticalScrollbarThumb = new GUIStyle();
			if (m_verticalScrollbarUpButton == null) m_verticalScrollbarUpButton = new GUIStyle();
			if (m_verticalScrollbarDownButton == null) m_verticalScrollbarDownButton = new GUIStyle();
			if (m_ScrollView == null) m_ScrollView = new GUIStyle();
			Hashtable styles = new Hashtable(StringComparer.OrdinalIgnoreCase);
			GUIStyle[] builtin = BuiltinStyles();
			for (int i = 0; i < builtin.Length; ++i)
			{
				styles[kRoleNames[i]] = builtin[i];
				builtin[i].name = kRoleNames[i];
			}
			if (m_CustomStyles != null)
				foreach (GUIStyle style in m_CustomStyles)
					if (style != null) styles[style.name] = style;
			s_Error.stretchHeight = true;
			s_Error.normal.textColor = new Color(1, 0, 0, 1);
			m_Styles = styles;
		}

		// The style of that name, or null.
		public GUIStyle FindStyle(string styleName)
		{
			if (this == null)
			{
				Debug.ReportError("GUISkin is NULL");
				return null;
			}
			if (m_Styles == null) BuildStyleCache();
			return styleName == null ? null : m_Styles[styleName] as GUIStyle;
		}

		// The style of that name, or the red error style with a warning.
		public GUIStyle GetStyle(string styleName)
		{
			GUIStyle style = FindStyle(styleName);
			if (style != null) return style;
			Event e = Event.currentEvent;
			Debug.ReportWarning("Unable to find style '" + styleName + "' in skin '" + (this != null ? name : "") + "' " +
				(e != null ? e.rawType.ToString() : "no event"));
			return s_Error;
		}

		internal void MakeCurrent()
		{
			current = this;
			GUIStyle.SetDefaultFont(m_Font);
			if (skinChanged != null) skinChanged();
		}
	}
}
