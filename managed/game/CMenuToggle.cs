using KorvoEngine;
using KorvoToolkit;

// The low-detail toggle of the main menu's options page: its click sound,
// showing, hiding and its fades with the page.
public class CMenuToggle : MonoBehaviour
{
	public Component m_FadePart;
	public Component m_Spare;

	void Start()
	{
		IUIObject control = (IUIObject)GetComponent(typeof(UIControl));
		UIToggle toggle = control as UIToggle;
		GameObject sound = GameObject.Find(CMenuLiterals.SoundObjects[0]);
		if (toggle != null) toggle.soundOnClick = sound != null ? sound.GetComponent("AudioSource") : null;
	}

	public void SetVisible(bool visible) { CMenuControlFades.SetVisible(transform, visible); }
	public void FadeIn() { CMenuControlFades.Fade(this, m_FadePart, new Color(1F, 1F, 1F, 1F)); }
	public void FadeOut() { CMenuControlFades.Fade(this, m_FadePart, new Color(0F, 0F, 0F, 0F)); }
}

// Showing, hiding and fading of the menus' option controls.
public static class CMenuControlFades
{
	public const float FadeTime = 0.5F;

	// The object's renderer and those of its direct children.
	public static void SetVisible(Transform control, bool visible)
	{
		Renderer own = control.renderer;
		if (own != null) own.enabled = visible;
		int count = control.childCount;
		for (int i = 0; i < count; ++i)
		{
			Renderer r = control.GetChild(i).renderer;
			if (r != null) r.enabled = visible;
		}
	}

	// The control's sprite and the fade part's (its sprite component) fade
	// to the colour: linear, 0.5 s, no delay, no handlers.
	public static void Fade(Component control, Component fadePart, Color to)
	{
		UISprite sprite = control.GetComponent(typeof(UISprite)) as UISprite;
		if (sprite != null)
			UIAnimate.FadeSprite(sprite, UIAnimationMode.To, to, UIEasing.Linear, FadeTime, 0F, null, null);
		if (fadePart == null) return;
		UISprite partSprite = fadePart as UISprite ?? fadePart.GetComponent(typeof(UISprite)) as UISprite;
		if (partSprite != null)
			UIAnimate.FadeSprite(partSprite, UIAnimationMode.To, to, UIEasing.Linear, FadeTime, 0F, null, null);
	}
}
