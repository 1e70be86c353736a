using System.Collections;
using KorvoEngine;

// One tile of the cube board: its colour and the board's per-tile marks,
// the overlay of a special tile, and the animations of its lifted model
// (select and pulse, move to a neighbour, sink back, pop when destroyed).
public class CCubeTile : MonoBehaviour
{
	public const int HoleColour = 6;

	public CCubeTile[] m_Neighbours = new CCubeTile[4];
	public bool[] m_DirectionFlags = new bool[4];
	public Transform m_Overlay;
	public Renderer m_Renderer;
	public GameObject m_Model;
	public string m_FaceName;
	public int m_AnimState;
	public float m_Row, m_Column;
	public int m_MoveDirection;
	public float m_Progress;
	public float m_PulseProgress;
	public float m_PulseRate = 0.35F;
	public float m_PulseBig = 1.1F, m_PulseSmall = 0.9F;
	public float m_PulseScale = 1.0F;
	public float m_LiftSpeed = 5.0F;
	public float m_MoveSpeed = 5.0F;
	public float m_EdgeSpeed = 5.0F;
	public float m_HoldTime = 1.0F;
	public float m_PopDistance = 0.4F;
	public float m_PopRate = 1.0F;
	public float m_PopHoldTime;
	public float m_PopArriveOffset;
	public float m_PopScale = 1.1F;
	public float m_PopScaleRate = 1.0F;
	public float m_PopScaleOffset;
	public float m_PopHoldTimer, m_PopScaleProgress;
	public bool m_PopArrived, m_MoveArrived;
	public float m_MoveHoldTimer;
	public float m_Lift;
	public bool m_DestroyPending;
	public bool m_AnimFinished = true;
	public int m_ShownColour;
	public int m_Colour;
	public int m_PreviousColour;
	public bool m_Settle;
	public bool m_Destroyed;
	public int m_Bonus;
	public int m_Special;
	public int m_PendingSpecial;
	public int m_RemovalRank;
	public bool m_Finished;

	public int ShownColour { get { return m_ShownColour; } set { m_ShownColour = value; } }
	public int Colour { get { return m_Colour; } set { m_Colour = value; } }
	public int PreviousColour { get { return m_PreviousColour; } set { m_PreviousColour = value; } }
	public bool Settle { get { return m_Settle; } set { m_Settle = value; } }
	public Renderer TileRenderer
	{
		// The face colours a tile as soon as it is made, before its Start.
		get { if (m_Renderer == null) m_Renderer = renderer; return m_Renderer; }
		set { m_Renderer = value; }
	}
	public GameObject Model { get { return m_Model; } set { m_Model = value; } }
	public string FaceName { get { return m_FaceName; } set { m_FaceName = value; } }
	public bool Destroyed { get { return m_Destroyed; } set { m_Destroyed = value; } }
	public int Bonus { get { return m_Bonus; } set { m_Bonus = value; } }
	public int Special { get { return m_Special; } set { m_Special = value; } }
	public int PendingSpecial { get { return m_PendingSpecial; } set { m_PendingSpecial = value; } }
	public int RemovalRank { get { return m_RemovalRank; } set { m_RemovalRank = value; } }
	public bool Finished { get { return m_Finished; } set { m_Finished = value; } }

	void Start()
	{
		m_Renderer = renderer;
		m_DirectionFlags[1] = m_DirectionFlags[2] = m_DirectionFlags[3] = m_DirectionFlags[0] = false;
		m_Destroyed = false;
		m_RemovalRank = 0;
		m_PendingSpecial = 0;
		m_Special = 0;
		m_Finished = false;
		m_Settle = false;
		m_Bonus = 0;
	}

	// P(d): the tile's position moved d towards the viewer.
	Vector3 InFront(float distance)
	{
		return transform.position + transform.forwardAxis * -distance;
	}

	static Material MaterialOf(Material[] table, int index)
	{
		if (table == null || index < 0 || index >= table.Length) return null;
		return table[index];
	}

	void ShowMaterial(int colour)
	{
		CColorManager colours = CColorManager.Instance;
		Renderer tileRenderer = TileRenderer;
		if (colours != null && tileRenderer != null)
			tileRenderer.material = MaterialOf(colours.TileMaterials, colour);
	}

	void DropOverlay()
	{
		if (m_Overlay == null) return;
		m_Overlay.parent = null;
		Object.Destroy(m_Overlay.gameObject);
		m_Overlay = null;
	}

	public void SetColour(int colour)
	{
		m_ShownColour = m_PreviousColour = m_Colour = colour;
		ShowMaterial(colour);
		DropOverlay();
		if (m_Special != 0) MakeOverlay();
	}

	void MakeOverlay()
	{
		CColorManager colours = CColorManager.Instance;
		if (colours == null) return;
		int slot = CColorManager.SlotOfKind(m_Special);
		GameObject prefab = colours.SpecialPrefab(slot);
		if (prefab == null) return;
		GameObject overlay = Object.Replicate(prefab) as GameObject;
		overlay.transform.position = InFront(0.01F);
		overlay.transform.rotation = transform.rotation;
		overlay.transform.parent = transform;
		m_Overlay = overlay.transform;
		if (overlay.renderer != null)
			overlay.renderer.material = MaterialOf(colours.SpecialMaterials(slot), m_Colour);
	}

	public void ShowColour(int colour)
	{
		m_ShownColour = colour;
		ShowMaterial(colour);
	}

	public void SetSpecial(int kind)
	{
		m_Special = kind;
		if (m_ShownColour == HoleColour) return;
		ShowMaterial(m_Colour);
		if (kind == 0 && m_Overlay != null)
		{
			Debug.ReportInfo("Tile " + m_FaceName + " (" + m_Row + ", " + m_Column + ") loses its special overlay");
			DropOverlay();
		}
	}

	public void SetModelColour(int colour)
	{
		CColorManager colours = CColorManager.Instance;
		if (m_Model != null && m_Model.renderer != null && colours != null)
			m_Model.renderer.material = MaterialOf(colours.HighlightMaterials, colour);
	}

	// A count below 1 gives colour 0: the generator's swap rule would answer
	// a draw from 0 ... -1 with -1, which indexes no material.
	public void NewRandomColour(int count)
	{
		if (count > 6) count = 6;
		m_Destroyed = false;
		int colour = 0;
		if (count >= 1)
			colour = CColorManager.Instance.Random.Next(0, count - 1);
		SetColour(colour);
	}

	public void Select(GameObject model, float lift, float speed)
	{
		m_Model = model;
		SetModelColour(m_Colour);
		if (m_Model != null)
		{
			m_Model.transform.position = InFront(0.055F);
			m_Model.transform.rotation = transform.rotation;
			m_Model.transform.parent = transform;
		}
		m_Progress = 0F;
		m_LiftSpeed = speed;
		m_Lift = lift;
		ShowColour(HoleColour);
		m_AnimState = 1;
		if (m_Overlay != null && m_Model != null)
		{
			m_Overlay.parent = m_Model.transform;
			m_Overlay.position = m_Model.transform.position + m_Model.transform.forwardAxis * -0.055F;
			m_Overlay.rotation = m_Model.transform.rotation;
			m_Overlay.localScale = Vector3.one;
		}
	}

	public void Flip(float lift)
	{
		if (m_Model == null) return;
		SetModelColour(m_Colour);
		m_PreviousColour = m_Colour;
		m_Model.transform.rotation = transform.rotation;
		m_Progress = 0F;
		m_Lift = lift;
		m_AnimState = 4;
	}

	public void MoveTo(int colour, int direction, bool flag, float holdTime, float lift, float moveSpeed, float edgeSpeed)
	{
		SetModelColour(m_Colour);
		if (m_Model != null) m_Model.transform.rotation = transform.rotation;
		m_PreviousColour = m_Colour;
		m_Colour = colour;
		m_MoveDirection = direction;
		m_Progress = 0F;
		m_HoldTime = holdTime;
		m_Lift = lift;
		m_EdgeSpeed = edgeSpeed;
		m_MoveSpeed = moveSpeed;
		m_MoveHoldTimer = 0F;
		m_MoveArrived = false;
		m_AnimState = 5;
	}

	public void DestroyDelayed(float delay)
	{
		if (m_DestroyPending) return;
		m_DestroyPending = true;
		RunCoroutine(DestroyAfter(delay));
	}

	IEnumerator DestroyAfter(float delay)
	{
		yield return new WaitForSeconds(delay);
		if (m_Model != null) Object.Destroy(m_Model);
		CEffectManager effects = CEffectManager.Instance;
		m_Model = effects != null ? effects.NewModel() : null;
		if (m_Model != null)
		{
			m_Model.transform.position = InFront(0.055F);
			m_Model.transform.rotation = transform.rotation;
			m_Model.transform.parent = transform;
		}
		SetModelColour(m_Colour);
		ShowColour(HoleColour);
		m_Progress = 0F;
		m_PopHoldTimer = 0F;
		m_PopArrived = false;
		CHUD hud = CHUD.Instance;
		if (hud != null) hud.Flash(m_RemovalRank == 0x20 ? 0.013F : 0.035F);
		m_AnimState = 7;
	}

	public bool IsNotMoving() { return m_AnimState != 5; }
	public bool IsNotLifting() { return m_AnimState != 1; }
	public bool IsNotReturning() { return m_AnimState != 4; }

	void Update()
	{
		if (!CGameManager.s_Playing) return;
		Step(Time.deltaTime);
	}

	void Step(float dt)
	{
		switch (m_AnimState)
		{
			case 1: StepLift(dt); break;
			case 2: StepPulse(dt, m_PulseBig, 3); break;
			case 3: StepPulse(dt, m_PulseSmall, 2); break;
			case 4: StepReturn(dt); break;
			case 5: StepMove(dt); break;
			case 7: StepPop(dt); break;
		}
	}

	void StepLift(float dt)
	{
		m_Progress += m_LiftSpeed * dt;
		if (m_Model != null) m_Model.transform.position = Vector3.Lerp(InFront(0.055F), InFront(m_Lift), m_Progress);
		if (m_Progress >= 1F) m_AnimState = 2;
	}

	void StepPulse(float dt, float target, int next)
	{
		m_PulseProgress += m_PulseRate * dt;
		m_PulseScale = Mathf.Lerp(m_PulseScale, target, m_PulseProgress);
		if (m_Model != null) m_Model.transform.localScale = new Vector3(m_PulseScale, m_PulseScale, m_PulseScale);
		if (m_PulseProgress >= 0.15F)
		{
			m_PulseProgress = 0F;
			m_AnimState = next;
		}
	}

	void StepReturn(float dt)
	{
		m_Progress += m_LiftSpeed * dt;
		if (m_Model != null) m_Model.transform.position = Vector3.Lerp(InFront(m_Lift), InFront(0.055F), m_Progress);
		if (m_Progress < 1F) return;
		ShowColour(m_Colour);
		if (m_Overlay != null)
		{
			m_Overlay.parent = transform;
			m_Overlay.localPosition = Vector3.axisZ * -0.01F;
		}
		if (m_Model != null) Object.Destroy(m_Model);
		m_Model = null;
		m_AnimState = 0;
	}

	// The model's turn at the end of an edge move in each direction.
	static Quaternion EdgeTurn(int direction)
	{
		switch (direction)
		{
			case 0: return Quaternion.AngleAxis(90F, Vector3.axisX);
			case 1: return Quaternion.AngleAxis(-90F, Vector3.axisY);
			case 2: return Quaternion.AngleAxis(-90F, Vector3.axisX);
		}
		return Quaternion.AngleAxis(90F, Vector3.axisY);
	}

	void StepMove(float dt)
	{
		CCubeTile next = m_MoveDirection >= 0 && m_MoveDirection < 4 ? m_Neighbours[m_MoveDirection] : null;
		if (next == null)
		{
			m_AnimState = 0;
			return;
		}
		if (next.m_FaceName == m_FaceName)
		{
			m_Progress += m_MoveSpeed * dt;
			if (m_Model != null)
				m_Model.transform.position = Vector3.Lerp(InFront(m_Lift),
					next.transform.position - transform.forwardAxis * m_Lift, m_Progress);
		}
		else
		{
			m_Progress += m_EdgeSpeed * dt;
			Vector3 way = Vector3.Slerp(-transform.forwardAxis, -next.transform.forwardAxis, m_Progress);
			if (m_Model != null)
			{
				m_Model.transform.position = transform.position + transform.forwardAxis * 0.5F + way * (m_Lift + 0.5F);
				m_Model.transform.localRotation = Quaternion.Slerp(transform.localRotation, EdgeTurn(m_MoveDirection), m_Progress);
			}
		}
		if (m_Progress >= 1F) m_MoveArrived = true;
		if (m_MoveArrived) m_MoveHoldTimer += dt;
		if (m_Progress >= 1F && m_MoveHoldTimer > m_HoldTime)
		{
			m_MoveHoldTimer = 0F;
			m_MoveArrived = false;
			m_AnimState = 0;
		}
	}

	void StepPop(float dt)
	{
		m_Progress += (1F - m_Progress) * m_PopRate * dt;
		if (m_Model != null) m_Model.transform.position = Vector3.Lerp(InFront(0.055F), InFront(m_PopDistance), m_Progress);
		if (m_Progress >= 0.95F + m_PopArriveOffset) m_PopArrived = true;
		if (m_Progress >= 0.95F + m_PopScaleOffset)
		{
			m_PopScaleProgress += (1F - m_PopScaleProgress) * m_PopScaleRate * dt;
			if (m_Model != null)
				m_Model.transform.localScale = Vector3.Lerp(new Vector3(1F, 1F, 0F),
					new Vector3(m_PopScale, m_PopScale, m_PopScale), m_PopScaleProgress);
		}
		if (m_PopArrived) m_PopHoldTimer += dt;
		if (m_PopHoldTimer > m_PopHoldTime)
		{
			m_PopHoldTimer = 0F;
			m_PopScaleProgress = 0F;
			m_PopArrived = false;
			m_DestroyPending = false;
			FinishDestruction();
			m_AnimState = 0;
		}
	}

	void FinishDestruction()
	{
		m_AnimFinished = true;
		CEffectManager effects = CEffectManager.Instance;
		GameObject effect = null;
		if (m_Model == null)
		{
			if (effects != null) effect = effects.NewColourEffect(m_Colour);
			if (effect != null)
			{
				effect.transform.position = transform.position;
				effect.transform.rotation = transform.rotation;
				effect.transform.parent = transform;
			}
			ShowColour(HoleColour);
		}
		else
		{
			int number = EffectNumberOfRank(m_RemovalRank);
			if (effects != null)
				effect = number >= 0 ? effects.NewSpecialEffect(number) : effects.NewColourEffect(m_Colour);
			if (effect != null)
			{
				effect.transform.position = m_Model.transform.position;
				effect.transform.rotation = m_Model.transform.rotation;
				effect.transform.parent = transform;
			}
		}
		DropOverlay();
		if (m_Model != null) Object.Destroy(m_Model);
		m_Model = null;
		m_RemovalRank = 0;
		m_Destroyed = true;
	}

	static int EffectNumberOfRank(int rank)
	{
		switch (rank)
		{
			case 0x20: return 0;
			case 4: return 1;
			case 2: return 2;
			case 8: return 3;
			case 0x10: return 4;
			case 0x100: return 5;
			case 0x80: return 6;
		}
		return -1;
	}
}
