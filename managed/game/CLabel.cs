using KorvoEngine;

// Names its object after its class and writes a GUI text on request.
public class CLabel : MonoBehaviour
{
	public GUIText m_Text;

	void Start()
	{
		gameObject.name = GetType().Name;
	}

	public void SetText(string text)
	{
		m_Text.text = text;
	}
}
