using KorvoEngine;
using KorvoToolkit;

// The script of the popup prefab: shows the number or text the popup
// service sends and animates the popup until it destroys its own object.
// On the on-top layer it grows in place and fades; on any other it rises,
// pops to full size, then rises slowly, fades and shrinks away.
public class CPopupText : MonoBehaviour
{
	public const int OnTopLayer = 9;
	static readonly Color Clear = new Color(0F, 0F, 0F, 0F);

	public UISpriteText m_Text;
	// 0 appearing, 2 leaving, 3 fading on top; other values do nothing.
	public int m_State;
	public float m_Timer;
	// Set by the first message: the prefab itself (which this player also
	// steps, as an asset's behaviour) never gets one and stays as it is.
	bool m_Live;

	// At Awake: the service sends its message right after cloning, before a Start could run.
	void Awake()
	{
		m_Text = (UISpriteText)GetComponent(typeof(UISpriteText));
		m_State = 0;
		m_Timer = 0F;
	}

	public void SetNumber(int n)
	{
		m_Live = true;
		if (m_Text != null) m_Text.SetText(n.ToString());
	}

	public void SetText(string text)
	{
		m_Live = true;
		if (m_Text != null) m_Text.SetText(text);
	}

	public void SetTextOnTop(string text)
	{
		SetText(text);
		gameObject.layer = OnTopLayer;
	}

	public void Dismiss()
	{
		m_Live = true;
		m_State = 2;
	}

	void SetScale(float s)
	{
		transform.localScale = new Vector3(s, s, s);
	}

	void Rise(float distance)
	{
		Vector3 p = transform.position;
		transform.position = new Vector3(p.x, p.y + distance, p.z);
	}

	void FadeOut()
	{
		if (m_Text != null) UIAnimate.FadeText(m_Text, UIAnimationMode.To, Clear, UIEasing.Linear, 0.3F, 0F, null, null);
	}

	void Update()
	{
		if (!m_Live) return;
		float dt = Time.deltaTime;
		switch (m_State)
		{
			case 0:
				m_Timer += CModeController.s_DeltaTime;
				if (gameObject.layer == OnTopLayer)
				{
					float s = transform.localScale.x + 2.5F * dt;
					SetScale(s);
					if (s > 0.5F)
					{
						m_State = 3;
						m_Timer = 0F;
					}
				}
				else
				{
					Rise(1.0F * dt);
					UIAnimate.Scale(gameObject, UIAnimationMode.To, Vector3.one, UIEasing.Linear, 0.25F, 0F, null, null);
					if (m_Timer >= 1.0F) m_State = 2;
				}
				break;
			case 2:
				Rise(0.5F * dt);
				FadeOut();
				UIAnimate.Scale(gameObject, UIAnimationMode.To, Vector3.zero, UIEasing.Linear, 0.2F, 0F, null, OnScaleDone);
				break;
			case 3:
				float grown = transform.localScale.x + 0.125F * dt;
				SetScale(grown);
				m_Timer += CModeController.s_DeltaTime;
				if (m_Timer >= 0.5F) FadeOut();
				if (grown > 1.0F) Object.Destroy(gameObject);
				break;
		}
	}

	public void OnScaleDone(UIAnimation animation)
	{
		if (animation == null || animation.type != UIAnimation.Scale) return;
		if (m_State == 2 || m_State == 3) Object.Destroy(gameObject);
	}
}
