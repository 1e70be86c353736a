using KorvoEngine;
using KorvoToolkit;

// A labelled counter in the sprite text on its object.
public class CCounterText : MonoBehaviour
{
	public UISpriteText m_Text;
	public string m_Prefix;
	public int m_Value;
	public int m_Dirty;

	public int Value { get { return m_Value; } set { m_Value = value; } }
	public int Dirty { get { return m_Dirty; } set { m_Dirty = value; } }

	public void Init(string prefix)
	{
		m_Text = GetComponent(typeof(UISpriteText)) as UISpriteText;
		m_Prefix = prefix;
		m_Value = 0;
		m_Dirty = 1;
	}

	public void MarkDirty()
	{
		m_Dirty = 1;
	}

	public void Show(int n)
	{
		m_Value = n;
		m_Text.Text = m_Prefix + n.ToString();
	}
}
