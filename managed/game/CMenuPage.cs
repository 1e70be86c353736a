using KorvoEngine;
using KorvoToolkit;

// A page of the main menu: its buttons, option sliders, toggles and
// decorative items, moved by transition steps (modes 0 ... 7). The
// completion handler of some of the animations releases the menu's ready
// flag (see OnAnimationDone).
public class CMenuPage : MonoBehaviour
{
	public const float Duration = 0.3F;
	public const float Delay = 0.15F;

	public CMenuSlider[] m_Sliders;
	public CMenuButton[] m_Buttons;
	public CMenuPageItem[] m_Items;
	public CMenuToggle[] m_Toggles;
	public int m_PageId;
	public int m_Value;

	public int PageId { get { return m_PageId; } set { m_PageId = value; } }
	public int Value { get { return m_Value; } set { m_Value = value; } }

	public void InitButtons()
	{
		if (m_Buttons == null) return;
		foreach (CMenuButton button in m_Buttons) button.Init();
	}

	public void MoveAway()
	{
		transform.localPosition = Vector3.axisY * 20F;
	}

	public void MoveHome()
	{
		transform.localPosition = Vector3.zero;
	}

	public void Transition(int mode, Vector3 v)
	{
		UIAnimationHandler done = OnAnimationDone;
		switch (mode)
		{
		case 0:
			foreach (CMenuButton b in Buttons())
				UIAnimate.Move(b.gameObject, UIAnimationMode.To, b.m_HomePosition, UIEasing.Linear, Duration,
					b.m_Slides ? Delay : 0F, null, done);
			break;
		case 1:
			foreach (CMenuButton b in Buttons())
				if (b.m_Slides)
					UIAnimate.Move(b.gameObject, UIAnimationMode.To, b.m_OffPosition, UIEasing.Linear, Duration, Delay, null, done);
			break;
		case 2:
			if (m_Sliders != null) foreach (CMenuSlider s in m_Sliders) s.FadeIn();
			if (m_Toggles != null) foreach (CMenuToggle t in m_Toggles) t.FadeIn();
			break;
		case 3:
			if (m_Sliders != null) foreach (CMenuSlider s in m_Sliders) s.FadeOut();
			if (m_Toggles != null) foreach (CMenuToggle t in m_Toggles) t.FadeOut();
			break;
		case 4:
		case 5:
			foreach (CMenuButton b in Buttons())
				if (!b.m_Slides)
					UIAnimate.Rotate(b.gameObject, UIAnimationMode.To, v, UIEasing.Linear, Duration, mode == 4 ? Delay : 0F, null, null);
			break;
		case 6:
			foreach (CMenuButton b in Buttons())
				if (!b.m_Slides)
					UIAnimate.Scale(b.gameObject, UIAnimationMode.To, b.m_HomeScale, UIEasing.SineIn, Duration, Delay, null, done);
			AnimateItems(6, v, Delay);
			break;
		case 7:
			foreach (CMenuButton b in Buttons())
				if (!b.m_Slides)
					UIAnimate.Scale(b.gameObject, UIAnimationMode.To, v, UIEasing.SineIn, Duration, 0F, null, done);
			AnimateItems(7, v, 0F);
			break;
		}
	}

	CMenuButton[] Buttons() { return m_Buttons ?? new CMenuButton[0]; }

	void AnimateItems(int kind, Vector3 v, float delay)
	{
		if (m_Items == null) return;
		foreach (CMenuPageItem item in m_Items) item.Animate(kind, v, Duration, delay);
	}

	// Releases the main menu's ready flag: sprite fades always; moves on
	// page 1, or elsewhere for the one subject; scales off page 1, or on it
	// for the other subject; every other kind.
	public void OnAnimationDone(UIAnimation animation)
	{
		CMainMenu menu = CMainMenu.Instance;
		if (menu == null) return;
		int page = menu.GetPageNumber();
		int kind = animation.type;
		bool release;
		if (kind == UIAnimation.SpriteFade) release = true;
		else if (kind == UIAnimation.Move) release = page == 1 || ((GameObject)animation.subject).ToString() == CMenuLiterals.MenuMoveSubject;
		else if (kind == UIAnimation.Scale) release = page != 1 || ((GameObject)animation.subject).ToString() == CMenuLiterals.MenuScaleSubject;
		else release = true;
		if (release) menu.m_Ready = true;
	}
}
