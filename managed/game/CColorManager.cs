using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

// The single store of tile looks: the materials a tile or a popup can wear,
// the overlay prefabs of the special kinds, and the game's random generator.
// Loaded at Awake, before the cube manager's set-up (at Start) assigns them.
public class CColorManager : MonoBehaviour
{
	public enum eColors { Red = 0, Blue = 1, Green = 2, Yellow = 3, Cyan = 4, Magenta = 5, Black = 6, White = 7 }
	public enum eHighlightNames { RedLit, BlueLit, GreenLit, YellowLit, CyanLit, MagentaLit }
	public enum eSpecialNamesA { RedLine, BlueLine, GreenLine, YellowLine, CyanLine, MagentaLine }
	public enum eSpecialNamesB { RedStar, BlueStar, GreenStar, YellowStar, CyanStar, MagentaStar }
	public enum eSpecialNamesC { RedGem, BlueGem, GreenGem, YellowGem, CyanGem, MagentaGem }

	public const int SlotCount = 9;
	// The special kinds in slot order.
	public static readonly int[] SlotKinds = { 8, 4, 2, 0x80, 0x100, 0x10, 0x20, 0x40, 0x400 };

	static CColorManager s_Instance;

	Material[] m_TileMaterials;
	Material[] m_TextMaterials;
	Material[] m_HighlightMaterials;
	Material[] m_SpecialMaterials0, m_SpecialMaterials1, m_SpecialMaterials2, m_SpecialMaterials3, m_SpecialMaterials4,
		m_SpecialMaterials5, m_SpecialMaterials6, m_SpecialMaterials7, m_SpecialMaterials8;
	GameObject m_SpecialPrefab0, m_SpecialPrefab1, m_SpecialPrefab2, m_SpecialPrefab3, m_SpecialPrefab4,
		m_SpecialPrefab5, m_SpecialPrefab6, m_SpecialPrefab7, m_SpecialPrefab8;
	CMersenneTwister m_Random;

	public Material[] TileMaterials { get { return m_TileMaterials; } set { m_TileMaterials = value; } }
	public Material[] TextMaterials { get { return m_TextMaterials; } set { m_TextMaterials = value; } }
	public Material[] HighlightMaterials { get { return m_HighlightMaterials; } set { m_HighlightMaterials = value; } }
	public Material[] SpecialMaterials0 { get { return m_SpecialMaterials0; } set { m_SpecialMaterials0 = value; } }
	public Material[] SpecialMaterials1 { get { return m_SpecialMaterials1; } set { m_SpecialMaterials1 = value; } }
	public Material[] SpecialMaterials2 { get { return m_SpecialMaterials2; } set { m_SpecialMaterials2 = value; } }
	public Material[] SpecialMaterials3 { get { return m_SpecialMaterials3; } set { m_SpecialMaterials3 = value; } }
	public Material[] SpecialMaterials4 { get { return m_SpecialMaterials4; } set { m_SpecialMaterials4 = value; } }
	public Material[] SpecialMaterials5 { get { return m_SpecialMaterials5; } set { m_SpecialMaterials5 = value; } }
	public Material[] SpecialMaterials6 { get { return m_SpecialMaterials6; } set { m_SpecialMaterials6 = value; } }
	public Material[] SpecialMaterials7 { get { return m_SpecialMaterials7; } set { m_SpecialMaterials7 = value; } }
	public Material[] SpecialMaterials8 { get { return m_SpecialMaterials8; } set { m_SpecialMaterials8 = value; } }
	public GameObject SpecialPrefab0 { get { return m_SpecialPrefab0; } set { m_SpecialPrefab0 = value; } }
	public GameObject SpecialPrefab1 { get { return m_SpecialPrefab1; } set { m_SpecialPrefab1 = value; } }
	public GameObject SpecialPrefab2 { get { return m_SpecialPrefab2; } set { m_SpecialPrefab2 = value; } }
	public GameObject SpecialPrefab3 { get { return m_SpecialPrefab3; } set { m_SpecialPrefab3 = value; } }
	public GameObject SpecialPrefab4 { get { return m_SpecialPrefab4; } set { m_SpecialPrefab4 = value; } }
	public GameObject SpecialPrefab5 { get { return m_SpecialPrefab5; } set { m_SpecialPrefab5 = value; } }
	public GameObject SpecialPrefab6 { get { return m_SpecialPrefab6; } set { m_SpecialPrefab6 = value; } }
	public GameObject SpecialPrefab7 { get { return m_SpecialPrefab7; } set { m_SpecialPrefab7 = value; } }
	public GameObject SpecialPrefab8 { get { return m_SpecialPrefab8; } set { m_SpecialPrefab8 = value; } }
	public CMersenneTwister Random { get { return m_Random; } set { m_Random = value; } }

	public static CColorManager Instance
	{
		get { return CSceneLookup.Find(ref s_Instance, CGameLiterals.NoColourManager); }
	}

	// The slot of a special kind (-1 for none).
	public static int SlotOfKind(int kind)
	{
		return Array.IndexOf(SlotKinds, kind);
	}

	public Material[] SpecialMaterials(int slot)
	{
		switch (slot)
		{
			case 0: return m_SpecialMaterials0;
			case 1: return m_SpecialMaterials1;
			case 2: return m_SpecialMaterials2;
			case 3: return m_SpecialMaterials3;
			case 4: return m_SpecialMaterials4;
			case 5: return m_SpecialMaterials5;
			case 6: return m_SpecialMaterials6;
			case 7: return m_SpecialMaterials7;
			case 8: return m_SpecialMaterials8;
		}
		return null;
	}

	public GameObject SpecialPrefab(int slot)
	{
		switch (slot)
		{
			case 0: return m_SpecialPrefab0;
			case 1: return m_SpecialPrefab1;
			case 2: return m_SpecialPrefab2;
			case 3: return m_SpecialPrefab3;
			case 4: return m_SpecialPrefab4;
			case 5: return m_SpecialPrefab5;
			case 6: return m_SpecialPrefab6;
			case 7: return m_SpecialPrefab7;
			case 8: return m_SpecialPrefab8;
		}
		return null;
	}

	public Color GetColor(eColors colour)
	{
		switch (colour)
		{
			case eColors.Red: return new Color(1F, 0F, 0F, 1F);
			case eColors.Blue: return new Color(0F, 0F, 1F, 1F);
			case eColors.Green: return new Color(0F, 1F, 0F, 1F);
			case eColors.Yellow: return new Color(1F, 0.92156863F, 0.015686275F, 1F);
			case eColors.Cyan: return new Color(0F, 1F, 1F, 1F);
			case eColors.Magenta: return new Color(1F, 0F, 1F, 1F);
			case eColors.Black: return new Color(0F, 0F, 0F, 1F);
		}
		return new Color(1F, 1F, 1F, 1F);
	}

	void Awake()
	{
		Load();
	}

	static Material LoadMaterial(string path)
	{
		return Resources.Load(path, typeof(Material)) as Material;
	}

	// The first iPhone and the first three iPod touch generations wear the low-detail tiles.
	static bool IsLowDetailDevice()
	{
		int generation = (int)iPhoneSettings.generation;
		return generation == 1 || generation == 4 || generation == 5 || generation == 6;
	}

	public void Load()
	{
		m_Random = new CMersenneTwister();
		m_TileMaterials = new Material[8];
		m_TextMaterials = new Material[8];
		m_HighlightMaterials = new Material[6];
		m_SpecialMaterials0 = new Material[6]; m_SpecialMaterials1 = new Material[6]; m_SpecialMaterials2 = new Material[6];
		m_SpecialMaterials3 = new Material[6]; m_SpecialMaterials4 = new Material[6]; m_SpecialMaterials5 = new Material[6];
		m_SpecialMaterials6 = new Material[6]; m_SpecialMaterials7 = new Material[6]; m_SpecialMaterials8 = new Material[6];
		string[] prefixes = CGameLiterals.SpecialMaterialPrefixes;
		for (int i = 0; i < 6; i++)
			m_TextMaterials[i] = LoadMaterial(CGameLiterals.TextMaterialPrefix + ((eColors)i).ToString());
		bool lowDetail = IsLowDetailDevice();
		for (int i = 0; i < 8; i++)
			m_TileMaterials[i] = LoadMaterial(CGameLiterals.TileMaterialPrefix + ((eColors)i).ToString() +
				(lowDetail ? CGameLiterals.LowDetailSuffix : ""));
		for (int i = 0; i < 6; i++)
			m_HighlightMaterials[i] = LoadMaterial(CGameLiterals.HighlightMaterialPrefix + ((eHighlightNames)i).ToString());
		for (int i = 0; i < 6; i++)
			for (int slot = 0; slot < 4; slot++)
				SpecialMaterials(slot)[i] = LoadMaterial(prefixes[slot] + ((eSpecialNamesA)i).ToString());
		for (int i = 0; i < 6; i++)
			for (int slot = 4; slot < 8; slot++)
				SpecialMaterials(slot)[i] = LoadMaterial(prefixes[slot] + ((eSpecialNamesB)i).ToString());
		for (int i = 0; i < 6; i++)
			m_SpecialMaterials8[i] = LoadMaterial(prefixes[8] + ((eSpecialNamesC)i).ToString());
		m_SpecialPrefab0 = LoadPrefab(0); m_SpecialPrefab1 = LoadPrefab(1); m_SpecialPrefab2 = LoadPrefab(2);
		m_SpecialPrefab3 = LoadPrefab(3); m_SpecialPrefab4 = LoadPrefab(4); m_SpecialPrefab5 = LoadPrefab(5);
		m_SpecialPrefab6 = LoadPrefab(6); m_SpecialPrefab7 = LoadPrefab(7); m_SpecialPrefab8 = LoadPrefab(8);
	}

	static GameObject LoadPrefab(int slot)
	{
		return Resources.Load(CGameLiterals.SpecialPrefabs[slot], typeof(GameObject)) as GameObject;
	}
}
