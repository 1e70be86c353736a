using KorvoEngine;

// First form of the popup service: combo and text popups from the popup
// prefab, each told its text by message.
public class CPopupManager : MonoBehaviour
{
	static CPopupManager s_Instance;

	public GameObject m_Prefab;

	public static CPopupManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoPopupManager); }
	}

	GameObject Spawn(float x, float y, float z)
	{
		if (m_Prefab == null) return null;
		return Object.ReplicateAt(m_Prefab, new Vector3(x, y, z), m_Prefab.transform.rotation) as GameObject;
	}

	public void ShowComboAt(string text, float x, float y, float z)
	{
		GameObject popup = Spawn(x, y, z);
		if (popup != null) popup.SendMessage("SetCombo", text, SendMessageOptions.DontRequireReceiver);
	}

	public void ShowTextAt(string text, float x, float y, float z)
	{
		GameObject popup = Spawn(x, y, z);
		if (popup != null) popup.SendMessage("SetText", text, SendMessageOptions.DontRequireReceiver);
	}
}
