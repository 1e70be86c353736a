using KorvoEngine;
using KorvoToolkit;

// A decorative element of a main-menu page: remembers its local scale at
// start-up and animates on the page's steps (all linear, to the target,
// without handlers).
public class CMenuPageItem : MonoBehaviour
{
	public Vector3 m_Scale;

	void Start()
	{
		m_Scale = transform.localScale;
	}

	public void Animate(int kind, Vector3 v, float duration, float delay)
	{
		CMenuPageItemSteps.Animate(gameObject, m_Scale, kind, v, duration, delay);
	}
}

// The item step both menus' items share.
public static class CMenuPageItemSteps
{
	public static void Animate(GameObject item, Vector3 rememberedScale, int kind, Vector3 v, float duration, float delay)
	{
		switch (kind)
		{
		case 0:
		case 1:
			UIAnimate.Move(item, UIAnimationMode.To, v, UIEasing.Linear, duration, delay, null, null);
			break;
		case 2:
		case 3:
			Renderer r = item.renderer;
			if (r == null) return;
			Color c = kind == 2 ? new Color(1F, 1F, 1F, 1F) : new Color(0F, 0F, 0F, 0F);
			UIAnimate.FadeMaterial(r.material, UIAnimationMode.To, c, UIEasing.Linear, duration, delay, null, null);
			break;
		case 4:
		case 5:
			UIAnimate.Rotate(item, UIAnimationMode.To, v, UIEasing.Linear, duration, delay, null, null);
			break;
		case 6:
			UIAnimate.Scale(item, UIAnimationMode.To, rememberedScale, UIEasing.Linear, duration, delay, null, null);
			break;
		case 7:
			UIAnimate.Scale(item, UIAnimationMode.To, Vector3.zero, UIEasing.Linear, duration, delay, null, null);
			break;
		}
	}
}
