using KorvoEngine;

// A decorative element of an in-game page; behaves as CMenuPageItem.
public class CGameMenuPageItem : MonoBehaviour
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
