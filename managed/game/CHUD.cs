using KorvoEngine;

// First form of the HUD: its instance lookup and the flash that destroyed tiles ask for.
public class CHUD : MonoBehaviour
{
	static CHUD s_Instance;

	// The flash effect's intensity and the prefab shown once it is bright.
	public float m_FlashIntensity;
	public GameObject m_FlashPrefab;

	public static CHUD Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoHUD); }
	}

	// Raises the flash by the amount while it is below 0.4; once above 0.35
	// the flash prefab is shown.
	public void Flash(float amount)
	{
		if (m_FlashIntensity < 0.4F)
			m_FlashIntensity += amount;
		if (m_FlashIntensity > 0.35F && m_FlashPrefab != null)
			Object.Replicate(m_FlashPrefab);
	}
}
