using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

// The playing field: six faces of 4 x 4 tiles. This part holds the fields
// and the cube's set-up; the match rules are in CCubeManagerRules.cs, the
// turns in CCubeManagerTurns.cs and CCubeManagerScoring.cs.
public partial class CCubeManager : MonoBehaviour
{
	public CCubeFace[] m_Faces = new CCubeFace[6];
	public GameObject m_MarkerA;
	public GameObject m_MarkerB;
	public List<CCubeTile> m_AlreadyDelayed = new List<CCubeTile>();
	public List<CMatchGroup> m_Groups = new List<CMatchGroup>();
	public List<CMatchGroup> m_NextGroups = new List<CMatchGroup>();
	public CMatchGroup m_EffectGroup;
	public CMatchGroup m_RecolourGroup;
	public int m_InputMode = 1;
	public int m_State;
	public int m_PreviousState;
	public float m_HoldTime = 0.1F;
	public float m_FirstLift = 0.4F;
	public float m_SecondLift = 0.3F;
	public float m_LiftSpeed = 10F;
	public float m_MoveSpeed = 6F;
	public float m_EdgeSpeed = 5F;
	public float m_BobSpeed = 0.75F;
	public float m_BobPhase;
	public float m_CascadeDelay;
	public float m_CascadeDelayStep;
	public float m_RefillTimer, m_RefillWait = 0.5F;
	public float m_RecheckTimer, m_RecheckWait = 0.5F;
	public bool m_MatchFound;
	public bool m_IntroPending;
	public int m_ColourCount = 5;
	public int[] m_ScoreTable = { 300, 600, 1500, 3000, 3000, 3000, 6000, 8000, 18000, 15000, 12000, 8000, 25000 };
	public int m_EffectBonusA = 50, m_EffectBonusB = 50;
	public int m_FirstMatchEnergy;
	public int[] m_EnergyTable = { 1, 2, 3, 2, 2, 3 };
	public float m_IntroTimer;

	void Start()
	{
		SetUp();
	}

	// Builds the cube: six named faces with their bags and grids, the links
	// between all tiles, the faces' turns, the body and the two markers.
	public void SetUp()
	{
		ApplyVariant();
		GameObject facePrefab = Resources.Load(CGameLiterals.FacePrefab, typeof(GameObject)) as GameObject;
		if (facePrefab == null)
		{
			Debug.ReportError("The face prefab \"" + CGameLiterals.FacePrefab + "\" is missing");
			return;
		}
		for (int i = 0; i < 6; i++)
		{
			GameObject face = Object.Replicate(facePrefab) as GameObject;
			face.name = CGameLiterals.FaceNames[i];
			m_Faces[i] = face.GetComponent(typeof(CCubeFace)) as CCubeFace;
		}
		for (int i = 0; i < 6; i++)
		{
			m_Faces[i].FillBag(m_ColourCount);
			m_Faces[i].BuildGrid();
		}
		LinkNeighbours();
		Vector3[] angles = {
			new Vector3(0F, 0F, 0F), new Vector3(0F, -90F, 0F), new Vector3(0F, -180F, 0F),
			new Vector3(0F, -270F, 0F), new Vector3(-90F, 0F, 0F), new Vector3(90F, 0F, 0F)
		};
		for (int i = 0; i < 6; i++)
		{
			m_Faces[i].transform.localEulerAngles = angles[i];
			m_Faces[i].transform.parent = transform;
		}
		GameObject body = LoadAndMake(CGameLiterals.BodyPrefab);
		if (body != null) body.transform.parent = transform;
		m_MarkerA = LoadAndMake(CGameLiterals.MarkerPrefab);
		m_MarkerB = LoadAndMake(CGameLiterals.MarkerPrefab);
		string boardFile = Environment.GetEnvironmentVariable(CGameLiterals.BoardVariable);
		if (!String.IsNullOrEmpty(boardFile)) RunCoroutine(DealBoardFile(boardFile));
		FinishSetUp();
	}

	// A board file (the player's --board) replaces the bags' deal once the
	// new tiles have run their start-up, which clears their special kinds.
	IEnumerator DealBoardFile(string boardFile)
	{
		yield return null;
		try
		{
			CBoardFixture.FromFile(boardFile).ApplyTo(this);
		}
		catch (Exception e)
		{
			Debug.ReportError("The board \"" + boardFile + "\" was not dealt: " + e.Message);
		}
	}

	static GameObject LoadAndMake(string path)
	{
		GameObject prefab = Resources.Load(path, typeof(GameObject)) as GameObject;
		if (prefab == null)
		{
			Debug.ReportError("The prefab \"" + path + "\" is missing");
			return null;
		}
		return Object.Replicate(prefab) as GameObject;
	}
}
