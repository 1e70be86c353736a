using KorvoEngine;
using KorvoToolkit;

// First form of the in-game menu's button script: its fields and the
// set-up the play menu's pages run; the tap flow comes with the game flow.
public class CGameMenuButton : MonoBehaviour
{
	public UISprite m_Sprite;
	public int m_Style;
	public int m_Group;
	public int m_Sound;
	public Vector3 m_OffPosition;
	public Vector3 m_HomePosition;
	public bool m_Slides;

	public UISprite Sprite { get { return m_Sprite; } set { m_Sprite = value; } }
	public int Style { get { return m_Style; } set { m_Style = value; } }
	public int Group { get { return m_Group; } set { m_Group = value; } }
	public int Sound { get { return m_Sound; } set { m_Sound = value; } }
	public Vector3 OffPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 AwayPosition { get { return m_OffPosition; } set { m_OffPosition = value; } }
	public Vector3 HomePosition { get { return m_HomePosition; } set { m_HomePosition = value; } }

	// Registers with the control (which must be a toolkit control), remembers
	// the home position and the one off screen (x to -3.5 or 3.5 by its sign,
	// or y to -3.5 at x = 0), and sets the disabled style and the click sound.
	public void Init()
	{
		IUIObject control = (IUIObject)GetComponent(typeof(UIControl));
		control.AddInputDelegate(OnInput);
		Vector3 local = transform.localPosition;
		m_HomePosition = local;
		if (local.x < 0F) local.x = -3.5F;
		else if (local.x > 0F) local.x = 3.5F;
		else local.y = -3.5F;
		m_OffPosition = local;
		UIButton button = GetComponent(typeof(UIButton)) as UIButton;
		if (m_Style == 2 && button != null) button.SetControlState(UIControlState.Disabled);
		if (m_Sound >= 1 && m_Sound <= 3 && button != null)
		{
			GameObject source = GameObject.Find(CMenuLiterals.SoundObjects[m_Sound - 1]);
			button.soundOnClick = source != null ? source.GetComponent("AudioSource") : null;
		}
	}

	// The in-game flow is not wired yet: taps are logged.
	public void OnInput(UIPointer pointer)
	{
		if (pointer.evt != UIPointerEvent.Tap || pointer.hitInfo.transform == null) return;
		Debug.ReportInfo("In-game button tapped: " + pointer.hitInfo.transform.name);
	}
}
