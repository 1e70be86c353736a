using KorvoEngine;

// Three vectors of a test scene as GUI labels.
public class CVectorReadout : MonoBehaviour
{
	public Vector3 m_First;
	public Vector3 m_Second;
	public Vector3 m_Third;
	public Vector3 m_Fourth;
	public float m_Scale;
	public float m_Damping;

	public void ResetValues()
	{
		m_First = Vector3.zero;
		m_Second = Vector3.zero;
		m_Third = Vector3.zero;
		m_Fourth = Vector3.zero;
		m_Scale = 1.0F;
		m_Damping = 0.9F;
	}

	void OnGUI()
	{
		GUIAutoLayout.Label("Input: " + m_Fourth.ToString());
		GUIAutoLayout.Label("Filtered: " + m_Second.ToString());
		GUIAutoLayout.Label("Output: " + m_Third.ToString());
	}
}
