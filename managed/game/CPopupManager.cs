using System.Collections;
using KorvoEngine;
using Object = KorvoEngine.Object;

// Spawns the floating text popups (points, combos, short texts) from the
// one popup prefab; each popup's own script shows what it is sent and
// animates itself away.
public class CPopupManager : MonoBehaviour
{
	// The digit 1: the test hook's key.
	const int TestKey = 49;

	static CPopupManager s_Instance;

	public Transform m_PopupPrefab;
	public Transform m_LastPopup;

	public static CPopupManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoPopupManager); }
	}

	void Start()
	{
		GameObject prefab = Resources.Load(CGameLiterals.PopupPrefab, typeof(GameObject)) as GameObject;
		if (prefab == null)
			Debug.ReportError("The popup prefab \"" + CGameLiterals.PopupPrefab + "\" is missing");
		else
			m_PopupPrefab = prefab.transform;
	}

	void Update()
	{
		if (Input.QueryKeyDown(TestKey)) ShowComboAt(CGameLiterals.PopupTest, 0F, -1F, -3.8F);
	}

	// A new popup, or null (logged) while the prefab is missing.
	Transform Spawn()
	{
		if (m_PopupPrefab == null)
		{
			Debug.ReportError("No popup without the popup prefab");
			return null;
		}
		m_LastPopup = Object.Replicate(m_PopupPrefab) as Transform;
		return m_LastPopup;
	}

	static Vector3 Jittered(float x, float y, float z)
	{
		float r1 = Random.Range(-0.25F, 0.25F);
		float r2 = Random.Range(-0.5F, 0.5F);
		float r3 = Random.Range(-0.75F, 0.75F);
		return new Vector3(x + r1, y + r2, z + r3);
	}

	public void ShowNumber(int n)
	{
		Transform popup = Spawn();
		if (popup != null) popup.SendMessage(CGameLiterals.NumberMessage, n);
	}

	public void ShowNumberAt(int n, float x, float y, float z)
	{
		Transform popup = Spawn();
		if (popup == null) return;
		popup.position = Jittered(x, y, z);
		popup.SendMessage(CGameLiterals.NumberMessage, n);
	}

	public void ShowScoreAt(int score, float x, float y, float z, int colour)
	{
		Transform popup = Spawn();
		if (popup == null) return;
		CColorManager colours = CColorManager.Instance;
		Material[] materials = colours != null ? colours.TextMaterials : null;
		if (popup.renderer != null && materials != null && colour >= 0 && colour < materials.Length)
			popup.renderer.material = materials[colour];
		popup.position = Jittered(x, y, z);
		popup.SendMessage(CGameLiterals.NumberMessage, score);
	}

	public void ShowComboAt(string text, float x, float y, float z)
	{
		Transform popup = Spawn();
		if (popup == null) return;
		popup.position = new Vector3(x, y, z);
		popup.SendMessage(CGameLiterals.ComboMessage, text);
	}

	public void ShowTextAt(string text, float x, float y, float z)
	{
		Transform popup = Spawn();
		if (popup == null) return;
		popup.position = new Vector3(x, y, z);
		popup.SendMessage(CGameLiterals.TextMessage, text);
	}

	public void ShowTextLater(string text, float x, float y, float z, float delay)
	{
		RunCoroutine(TextLater(text, x, y, z, delay));
	}

	IEnumerator TextLater(string text, float x, float y, float z, float delay)
	{
		yield return new WaitForSeconds(delay);
		ShowTextAt(text, x, y, z);
	}
}
