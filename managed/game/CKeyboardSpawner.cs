using KorvoEngine;
using Object = KorvoEngine.Object;

// Scatters copies of four prefabs round its object while keys 1 to 4 are held.
public class CKeyboardSpawner : MonoBehaviour
{
	public Object m_Prefab1;
	public Object m_Prefab2;
	public Object m_Prefab3;
	public Object m_Prefab4;
	public float m_ScatterRadius = 5.0F;

	static readonly string[] s_Keys = { "1", "2", "3", "4" };

	void Update()
	{
		bool[] held = new bool[4];
		for (int k = 0; k < 4; ++k)
			held[k] = Input.QueryKey(s_Keys[k]);
		Spawn(held);
	}

	// One frame's spawning for the keys held, in key order; the clones made.
	public Transform[] Spawn(bool[] held)
	{
		Object[] prefabs = { m_Prefab1, m_Prefab2, m_Prefab3, m_Prefab4 };
		System.Collections.Generic.List<Transform> clones = new System.Collections.Generic.List<Transform>();
		for (int k = 0; k < 4; ++k)
		{
			if (!held[k])
				continue;
			Transform clone = (Transform)Object.Replicate(prefabs[k]);
			clone.position = transform.position + Random.insideUnitSphere * m_ScatterRadius;
			clones.Add(clone);
		}
		return clones.ToArray();
	}
}
