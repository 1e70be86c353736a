using System.Reflection;
using KorvoEngine;

namespace KorvoToolkit
{
	// Control states of buttons.
	public static class UIControlState
	{
		public const int Normal = 0;
		public const int Over = 1;
		public const int Active = 2;
		public const int Disabled = 3;
	}

	// Plays a click-sound source: its Play method, found by name, so that
	// any audio source class the engine offers serves; a missing source or
	// one without Play is silent.
	public static class UISound
	{
		public static void Play(Component source)
		{
			if (source == null) return;
			MethodInfo play = source.GetType().GetMethod("Play", BindingFlags.Public | BindingFlags.Instance, null,
				System.Type.EmptyTypes, null);
			if (play != null) play.Invoke(source, null);
		}
	}

	// A push button: pressed it is active, a tap plays its click sound and
	// returns it to normal; disabled (state 3) it takes no input. The
	// optional m_StateUV gives the atlas rectangle of each of the four states.
	public class UIButton : UIControl
	{
		public Component soundOnClick;
		public Rect[] m_StateUV;
		int m_State;

		public int controlState { get { return m_State; } }

		public void SetControlState(int state)
		{
			if (state < UIControlState.Normal || state > UIControlState.Disabled) return;
			m_State = state;
			if (m_StateUV != null && state < m_StateUV.Length)
			{
				m_UV = m_StateUV[state];
				Rebuild();
			}
		}

		// False puts the button into the disabled state; true brings a
		// disabled one back to normal.
		public bool controlIsEnabled
		{
			get { return m_State != UIControlState.Disabled; }
			set
			{
				if (!value) SetControlState(UIControlState.Disabled);
				else if (m_State == UIControlState.Disabled) SetControlState(UIControlState.Normal);
			}
		}

		public override bool TakesInput { get { return base.TakesInput && m_State != UIControlState.Disabled; } }

		protected override void OnPointer(UIPointer pointer)
		{
			if (pointer.evt == UIPointerEvent.Press)
			{
				SetControlState(UIControlState.Active);
			}
			else if (pointer.evt == UIPointerEvent.Tap)
			{
				SetControlState(UIControlState.Normal);
				UISound.Play(soundOnClick);
			}
		}

		internal override void PointerLost()
		{
			if (m_State == UIControlState.Active) SetControlState(UIControlState.Normal);
		}
	}

	// A button that steps through m_StateCount states (two by default) on
	// each tap, firing value-changed; SetState does the same without a tap.
	// m_StateUVs, when given, holds the atlas rectangle of each state.
	public class UIToggle : UIControl
	{
		public Component soundOnClick;
		public int m_StateCount = 2;
		public Rect[] m_StateUVs;
		int m_StateNum;
		bool m_Enabled = true;

		public int StateNum { get { return m_StateNum; } }

		// A state outside 0 ... m_StateCount - 1 is ignored.
		public void SetState(int state)
		{
			if (state < 0 || state >= m_StateCount) return;
			bool changed = state != m_StateNum;
			m_StateNum = state;
			if (m_StateUVs != null && state < m_StateUVs.Length)
			{
				m_UV = m_StateUVs[state];
				Rebuild();
			}
			if (changed) ValueChanged();
		}

		public bool controlIsEnabled
		{
			get { return m_Enabled; }
			set { m_Enabled = value; }
		}

		public override bool TakesInput { get { return base.TakesInput && m_Enabled; } }

		protected override void OnPointer(UIPointer pointer)
		{
			if (pointer.evt != UIPointerEvent.Tap) return;
			UISound.Play(soundOnClick);
			SetState(m_StateCount > 0 ? (m_StateNum + 1) % m_StateCount : 0);
		}
	}
}
