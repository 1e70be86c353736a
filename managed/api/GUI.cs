using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The immediate-mode GUI: every control is one call made in each GUI pass
	// that either draws the control (on Repaint) or reacts to the current
	// event and returns the control's new value. Nothing is kept between
	// calls but the per-id state objects and the statics below.
	public sealed partial class GUI
	{
		internal static float scrollStepSize = 10f;
		internal static int repeatScrollerID;
		internal static int keyboardTextControlID = -1;
		private static GUISkin s_Skin;
		private static bool s_Changed;
		private static Color s_Tint = new Color(1, 1, 1, 1);
		private static Color s_BackgroundTint = new Color(1, 1, 1, 1);
		private static Color s_ContentTint = new Color(1, 1, 1, 1);
		private static bool s_Enabled = true;
		internal static string queuedTip = "";
		internal static string explicitTip = "";
		internal static string hoverTip = "";
		private static Rect s_HoverTipRect;
		internal static readonly int boxHint = StringHash("KorvoGUI.Box");
		internal static readonly int buttonHint = StringHash("KorvoGUI.Button");
		internal static readonly int holdButtonHint = StringHash("KorvoGUI.HoldButton");
		internal static readonly int toggleHint = StringHash("KorvoGUI.Toggle");
		internal static readonly int buttonGridHint = StringHash("KorvoGUI.ButtonGrid");
		internal static readonly int sliderHint = StringHash("KorvoGUI.Slider");
		internal static readonly int groupHint = StringHash("KorvoGUI.Group");
		internal static readonly int scrollViewHint = StringHash("KorvoGUI.ScrollView");
		internal static Stack<GUIScrollViewRecord> scrollViewStates = new Stack<GUIScrollViewRecord>();
		internal static int focusedWindowID = -1;
		internal static bool windowOrderChanged;
		internal static GUIWindowList sharedWindowList;
		private static DateTime s_NextRepeatTime = DateTime.Now;
		private static int s_TroughRepeatSide;

		// The string hash behind the control-id hints: h = 31 h + c over the
		// UTF-16 code units, in 32-bit arithmetic.
		internal static int StringHash(string text)
		{
			int h = 0;
			unchecked
			{
				foreach (char c in text) h = 31 * h + c;
			}
			return h;
		}

		// The window whose callback runs, or null.
		internal static GUIWindowRecord currentWindow;

		public static GUISkin currentSkin
		{
			get
			{
				GUIUtility.RequireGUIPass();
				return s_Skin;
			}
			set
			{
				GUIUtility.RequireGUIPass();
				if (value == null) value = GUIUtility.GetPassSkin();
				s_Skin = value;
				value.MakeCurrent();
			}
		}

		public static Color tintColor
		{
			get { return s_Tint; }
			set { s_Tint = value; PushColors(); }
		}

		public static Color backgroundTint
		{
			get { return s_BackgroundTint; }
			set { s_BackgroundTint = value; PushColors(); }
		}

		public static Color contentTint
		{
			get { return s_ContentTint; }
			set { s_ContentTint = value; PushColors(); }
		}

		private static void PushColors()
		{
			INTERNAL_CALL_Internal_UpdateColors(ref s_Tint, ref s_BackgroundTint, ref s_ContentTint);
		}

		// While false, controls are drawn but take no input.
		public static bool controlsEnabled
		{
			get { return s_Enabled; }
			set { s_Enabled = value; Internal_SetEnabled(value); }
		}

		// Set by a control whose value changed; cleared when a pass begins.
		public static bool valueChanged
		{
			get { return s_Changed; }
			set { s_Changed = value; }
		}

		public static Matrix4x4 guiMatrix
		{
			get { return GUIClip.GetMatrix(); }
			set { GUIClip.SetMatrix(Event.currentEvent, value); }
		}

		public static extern int depth
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static string hoverTipText
		{
			get
			{
				if (hoverTip.Length != 0) return hoverTip;
				if (queuedTip.Length != 0) return queuedTip;
				return explicitTip;
			}
			set
			{
				explicitTip = value;
				queuedTip = value;
				hoverTip = value;
			}
		}

		public static string pointerTip { get { return hoverTip; } }

		public static Rect hoverTipRect
		{
			get { return s_HoverTipRect; }
			set { s_HoverTipRect = value; }
		}

		internal static void ResetPassState()
		{
			s_Tint = new Color(1, 1, 1, 1);
			s_BackgroundTint = new Color(1, 1, 1, 1);
			s_ContentTint = new Color(1, 1, 1, 1);
			controlsEnabled = true;
			hoverTip = "";
			queuedTip = "";
			PushColors();
		}

		internal static DateTime nextRepeatTime
		{
			get { return s_NextRepeatTime; }
			set { s_NextRepeatTime = value; }
		}

		internal static int troughRepeatSide
		{
			get { return s_TroughRepeatSide; }
			set { s_TroughRepeatSide = value; }
		}

		// The current event; a control outside a pass has none.
		private static Event current { get { return Event.currentEvent; } }

		// Labels.

		public static void LabelControl(Rect position, string text) { LabelControl(position, GUIControlContent.TempText(text), SkinForShortForm().label); }
		public static void LabelControl(Rect position, Texture image) { LabelControl(position, GUIControlContent.TempImage(image), SkinForShortForm().label); }
		public static void LabelControl(Rect position, GUIControlContent content) { LabelControl(position, content, SkinForShortForm().label); }
		public static void LabelControl(Rect position, string text, GUIStyle style) { LabelControl(position, GUIControlContent.TempText(text), style); }
		public static void LabelControl(Rect position, Texture image, GUIStyle style) { LabelControl(position, GUIControlContent.TempImage(image), style); }

		public static void LabelControl(Rect position, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			if (current.eventType != EventType.Repaint) return;
			style.Draw(position, content, false, false, false, false);
			if (position.Contains(current.pointerPosition) && !string.IsNullOrEmpty(content.tooltip))
			{
				hoverTip = content.tooltip;
				explicitTip = content.tooltip;
				Vector2 corner = GUIUtility.GUIPointToScreen(new Vector2(position.x, position.y));
				s_HoverTipRect = new Rect(corner.x, corner.y, position.width, position.height);
			}
		}

		// Textures.

		public static void TextureControl(Rect position, Texture image) { TextureControl(position, image, 0, true, 0); }
		public static void TextureControl(Rect position, Texture image, int scaleMode) { TextureControl(position, image, scaleMode, true, 0); }
		public static void TextureControl(Rect position, Texture image, int scaleMode, bool alphaBlend) { TextureControl(position, image, scaleMode, alphaBlend, 0); }

		// Scale mode 0 stretches, 1 fills and crops, 2 fits inside.
		public static void TextureControl(Rect position, Texture image, int scaleMode, bool alphaBlend, float imageAspect)
		{
			if (current.eventType != EventType.Repaint) return;
			if (imageAspect == 0) imageAspect = (float)image.width / (float)image.height;
			InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
			arguments.texture = image;
			arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
			arguments.color = ToColor32(s_Tint);
			double a = (double)position.width / (double)position.height;
			double aspect = imageAspect;
			switch (scaleMode)
			{
				case 0:
					arguments.screenRect = position;
					arguments.sourceRect = new Rect(0, 0, 1, 1);
					break;
				case 1:
					arguments.screenRect = position;
					if (aspect < a)
					{
						double s = aspect / a;
						arguments.sourceRect = new Rect(0, (float)((1 - s) * 0.5), 1, (float)s);
					}
					else
					{
						double s = a / aspect;
						arguments.sourceRect = new Rect((float)(0.5 - s * 0.5), 0, (float)s, 1);
					}
					break;
				case 2:
					arguments.sourceRect = new Rect(0, 0, 1, 1);
					if (aspect < a)
					{
						double s = aspect / a;
						arguments.screenRect = new Rect((float)(position.x + position.width * (1 - s) * 0.5), position.y,
							(float)(s * position.width), position.height);
					}
					else
					{
						double s = a / aspect;
						arguments.screenRect = new Rect(position.x, (float)(position.y + position.height * (1 - s) * 0.5),
							position.width, (float)(s * position.height));
					}
					break;
				default:
					return;
			}
			Graphics.DrawTexture(ref arguments);
		}

		private static Color32 ToColor32(Color c)
		{
			return new Color32(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
		}

		private static byte Channel(float v)
		{
			return (byte)(Mathf.Clamp(v, 0f, 1f) * 255f);
		}

		// Boxes.

		public static void BoxControl(Rect position, string text) { BoxControl(position, GUIControlContent.TempText(text), SkinForShortForm().box); }
		public static void BoxControl(Rect position, Texture image) { BoxControl(position, GUIControlContent.TempImage(image), SkinForShortForm().box); }
		public static void BoxControl(Rect position, GUIControlContent content) { BoxControl(position, content, SkinForShortForm().box); }
		public static void BoxControl(Rect position, string text, GUIStyle style) { BoxControl(position, GUIControlContent.TempText(text), style); }
		public static void BoxControl(Rect position, Texture image, GUIStyle style) { BoxControl(position, GUIControlContent.TempImage(image), style); }

		public static void BoxControl(Rect position, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(boxHint, 2);
			if (current.eventType == EventType.Repaint) style.Draw(position, content, id);
		}

		// Buttons: true once, on the release inside of a press that began inside.

		public static bool ButtonControl(Rect position, string text) { return ButtonControl(position, GUIControlContent.TempText(text), SkinForShortForm().button); }
		public static bool ButtonControl(Rect position, Texture image) { return ButtonControl(position, GUIControlContent.TempImage(image), SkinForShortForm().button); }
		public static bool ButtonControl(Rect position, GUIControlContent content) { return ButtonControl(position, content, SkinForShortForm().button); }
		public static bool ButtonControl(Rect position, string text, GUIStyle style) { return ButtonControl(position, GUIControlContent.TempText(text), style); }
		public static bool ButtonControl(Rect position, Texture image, GUIStyle style) { return ButtonControl(position, GUIControlContent.TempImage(image), style); }

		public static bool ButtonControl(Rect position, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(buttonHint, 0, position);
			Event e = current;
			switch (e.TypeForControl(id))
			{
				case EventType.MouseDown:
					if (position.Contains(e.pointerPosition))
					{
						GUIUtility.pressedControl = id;
						e.MarkUsed();
					}
					return false;
				case EventType.MouseUp:
					if (GUIUtility.pressedControl != id) return false;
					GUIUtility.pressedControl = 0;
					e.MarkUsed();
					return position.Contains(e.pointerPosition);
				case EventType.MouseDrag:
					if (GUIUtility.pressedControl == id) e.MarkUsed();
					return false;
				case EventType.Repaint:
					style.Draw(position, content, id);
					return false;
			}
			return false;
		}

		// Hold buttons: true on every repaint while held inside, and on the release inside.

		public static bool HoldButtonControl(Rect position, string text) { return HoldButtonControl(position, GUIControlContent.TempText(text), SkinForShortForm().button, 0); }
		public static bool HoldButtonControl(Rect position, Texture image) { return HoldButtonControl(position, GUIControlContent.TempImage(image), SkinForShortForm().button, 0); }
		public static bool HoldButtonControl(Rect position, GUIControlContent content) { return HoldButtonControl(position, content, SkinForShortForm().button, 0); }
		public static bool HoldButtonControl(Rect position, string text, GUIStyle style) { return HoldButtonControl(position, GUIControlContent.TempText(text), style, 0); }
		public static bool HoldButtonControl(Rect position, Texture image, GUIStyle style) { return HoldButtonControl(position, GUIControlContent.TempImage(image), style, 0); }
		public static bool HoldButtonControl(Rect position, GUIControlContent content, GUIStyle style) { return HoldButtonControl(position, content, style, 0); }

		internal static bool HoldButtonControl(Rect position, GUIControlContent content, GUIStyle style, int focusKind)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(holdButtonHint, focusKind, position);
			Event e = current;
			switch (e.TypeForControl(id))
			{
				case EventType.MouseDown:
					if (position.Contains(e.pointerPosition))
					{
						GUIUtility.pressedControl = id;
						e.MarkUsed();
					}
					return false;
				case EventType.MouseUp:
					if (GUIUtility.pressedControl != id) return false;
					GUIUtility.pressedControl = 0;
					e.MarkUsed();
					return position.Contains(e.pointerPosition);
				case EventType.Repaint:
					style.Draw(position, content, id);
					return GUIUtility.pressedControl == id && position.Contains(e.pointerPosition);
			}
			return false;
		}

		// Toggles: the value flips on a release inside after a press inside.

		public static bool ToggleControl(Rect position, bool value, string text) { return ToggleControl(position, value, GUIControlContent.TempText(text), SkinForShortForm().toggle); }
		public static bool ToggleControl(Rect position, bool value, Texture image) { return ToggleControl(position, value, GUIControlContent.TempImage(image), SkinForShortForm().toggle); }
		public static bool ToggleControl(Rect position, bool value, GUIControlContent content) { return ToggleControl(position, value, content, SkinForShortForm().toggle); }
		public static bool ToggleControl(Rect position, bool value, string text, GUIStyle style) { return ToggleControl(position, value, GUIControlContent.TempText(text), style); }
		public static bool ToggleControl(Rect position, bool value, Texture image, GUIStyle style) { return ToggleControl(position, value, GUIControlContent.TempImage(image), style); }

		public static bool ToggleControl(Rect position, bool value, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			int id = GUIUtility.AllocateControlID(toggleHint, 0, position);
			return ToggleCore(position, id, value, content, style);
		}

		internal static bool ToggleCore(Rect position, int id, bool value, GUIControlContent content, GUIStyle style)
		{
			GUIUtility.RequireGUIPass();
			Event e = current;
			switch (e.TypeForControl(id))
			{
				case EventType.MouseDown:
					if (position.Contains(e.pointerPosition))
					{
						GUIUtility.pressedControl = id;
						e.MarkUsed();
					}
					break;
				case EventType.MouseUp:
					if (GUIUtility.pressedControl == id)
					{
						GUIUtility.pressedControl = 0;
						e.MarkUsed();
						if (position.Contains(e.pointerPosition))
						{
							s_Changed = true;
							return !value;
						}
					}
					break;
				case EventType.MouseDrag:
					if (GUIUtility.pressedControl == id) e.MarkUsed();
					break;
				case EventType.Repaint:
					style.Draw(position, content, id, value);
					break;
			}
			return value;
		}

		// The skin of the short overloads; they run the pass check first.
		private static GUISkin SkinForShortForm()
		{
			GUIUtility.RequireGUIPass();
			return s_Skin;
		}

		// Control names.

		public static void NameNextControl(string name) { GUIUtility.TagNextControl(name); }
		public static string FocusedControlName() { return GUIUtility.GetFocusedControlTag(); }
		public static void FocusNamedControl(string name) { GUIUtility.FocusTaggedControl(name); }

		// Internal calls.

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor, ref Color contentColor);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_SetEnabled(bool enabled);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void InitializeGUIClipTexture();

		internal static extern Material blitMaterial
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		internal static extern Material blendMaterial
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		internal static extern bool usePageScrollbars
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void InternalRepaintEditorWindow();
	}
}
