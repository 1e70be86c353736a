using KorvoEngine;

// Holds the prefabs of the board's visual effects and hands out fresh
// instances: the lifted tile model, a burst per tile colour and the
// destruction effects of the special kinds. Loaded at Awake.
public class CEffectManager : MonoBehaviour
{
	public enum eEffectNames { Red, Blue, Green, Yellow, Cyan, Magenta }

	static CEffectManager s_Instance;

	public GameObject m_ModelPrefab;
	public GameObject[] m_ColourEffects = new GameObject[6];
	public GameObject m_SpecialEffect0, m_SpecialEffect1, m_SpecialEffect2, m_SpecialEffect3,
		m_SpecialEffect4, m_SpecialEffect5, m_SpecialEffect6, m_SpecialEffect7;

	public static CEffectManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoEffectManager); }
	}

	void Awake()
	{
		Load();
	}

	static GameObject LoadPrefab(string path)
	{
		return Resources.Load(path, typeof(GameObject)) as GameObject;
	}

	public void Load()
	{
		m_ModelPrefab = LoadPrefab(CGameLiterals.ModelPrefab);
		string[] paths = CGameLiterals.SpecialEffects;
		m_SpecialEffect0 = LoadPrefab(paths[0]); m_SpecialEffect1 = LoadPrefab(paths[1]);
		m_SpecialEffect2 = LoadPrefab(paths[2]); m_SpecialEffect3 = LoadPrefab(paths[3]);
		m_SpecialEffect4 = LoadPrefab(paths[4]); m_SpecialEffect5 = LoadPrefab(paths[5]);
		m_SpecialEffect6 = LoadPrefab(paths[6]); m_SpecialEffect7 = LoadPrefab(paths[7]);
		for (int i = 0; i < 6; i++)
			m_ColourEffects[i] = LoadPrefab(CGameLiterals.ColourEffectPrefix + ((eEffectNames)i).ToString());
	}

	static GameObject NewInstance(GameObject prefab)
	{
		return Object.Replicate(prefab) as GameObject;
	}

	public GameObject NewModel()
	{
		return NewInstance(m_ModelPrefab);
	}

	// Colours outside the board's six get no effect (null) rather than an
	// index fault.
	public GameObject NewColourEffect(int colour)
	{
		if (colour < 0 || colour >= m_ColourEffects.Length) return null;
		return NewInstance(m_ColourEffects[colour]);
	}

	public GameObject NewSpecialEffect(int number)
	{
		switch (number)
		{
			case 1: return NewInstance(m_SpecialEffect1);
			case 2: return NewInstance(m_SpecialEffect2);
			case 3: return NewInstance(m_SpecialEffect3);
			case 4: return NewInstance(m_SpecialEffect4);
			case 5: return NewInstance(m_SpecialEffect5);
			case 6: return NewInstance(m_SpecialEffect6);
			case 7: return NewInstance(m_SpecialEffect7);
		}
		return NewInstance(m_SpecialEffect0);
	}
}
