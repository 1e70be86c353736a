using KorvoEngine;
using KorvoToolkit;

// A page of the in-game menu: as CMenuPage, without toggles; its home is
// 7 units towards the camera, mode 0 moves only sliding buttons, mode 6
// scales the fixed buttons to v, and the play menu's ready flag is the one
// released.
public class CGameMenuPage : MonoBehaviour
{
	public const float Duration = 0.3F;
	public const float Delay = 0.15F;

	public CGameMenuSlider[] m_Sliders;
	public CGameMenuButton[] m_Buttons;
	public CGameMenuPageItem[] m_Items;
	public int m_PageId;
	public int m_Value;

	public int PageId { get { return m_PageId; } set { m_PageId = value; } }
	public int Value { get { return m_Value; } set { m_Value = value; } }

	public void InitButtons()
	{
		if (m_Buttons == null) return;
		foreach (CGameMenuButton button in m_Buttons) button.Init();
	}

	public void MoveAway()
	{
		transform.localPosition = Vector3.axisY * 20F;
	}

	public void MoveHome()
	{
		transform.localPosition = new Vector3(0F, 0F, -7F);
	}

	public void Transition(int mode, Vector3 v)
	{
		UIAnimationHandler done = OnAnimationDone;
		CGameMenuButton[] buttons = m_Buttons ?? new CGameMenuButton[0];
		switch (mode)
		{
		case 0:
			foreach (CGameMenuButton b in buttons)
				if (b.m_Slides)
					UIAnimate.Move(b.gameObject, UIAnimationMode.To, b.m_HomePosition, UIEasing.Linear, Duration, Delay, null, done);
			break;
		case 1:
			foreach (CGameMenuButton b in buttons)
				if (b.m_Slides)
					UIAnimate.Move(b.gameObject, UIAnimationMode.To, b.m_OffPosition, UIEasing.Linear, Duration, Delay, null, done);
			break;
		case 2:
			if (m_Sliders != null) foreach (CGameMenuSlider s in m_Sliders) s.FadeIn();
			break;
		case 3:
			if (m_Sliders != null) foreach (CGameMenuSlider s in m_Sliders) s.FadeOut();
			break;
		case 4:
		case 5:
			foreach (CGameMenuButton b in buttons)
				if (!b.m_Slides)
					UIAnimate.Rotate(b.gameObject, UIAnimationMode.To, v, UIEasing.Linear, Duration, mode == 4 ? Delay : 0F, null, null);
			break;
		case 6:
		case 7:
			foreach (CGameMenuButton b in buttons)
				if (!b.m_Slides)
					UIAnimate.Scale(b.gameObject, UIAnimationMode.To, v, UIEasing.SineIn, Duration, mode == 6 ? Delay : 0F, null, done);
			if (m_Items != null)
				foreach (CGameMenuPageItem item in m_Items) item.Animate(mode, v, Duration, mode == 6 ? Delay : 0F);
			break;
		}
	}

	// As CMenuPage's, for the play menu: moves on page 0, scales on page 1,
	// each elsewhere only for its subject.
	public void OnAnimationDone(UIAnimation animation)
	{
		CPlayMenu menu = CPlayMenu.Instance;
		if (menu == null) return;
		int page = menu.GetPageNumber();
		int kind = animation.type;
		bool release;
		if (kind == UIAnimation.SpriteFade) release = true;
		else if (kind == UIAnimation.Move) release = page == 0 || ((GameObject)animation.subject).ToString() == CMenuLiterals.GameMoveSubject;
		else if (kind == UIAnimation.Scale) release = page == 1 || ((GameObject)animation.subject).ToString() == CMenuLiterals.GameScaleSubject;
		else release = true;
		if (release) menu.m_Ready = true;
	}
}
