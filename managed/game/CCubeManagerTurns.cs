using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

// The cube's turns: the idle bobbing, the intro re-rolls, tile selection
// (input modes 1 to 3) and the turn machine that swaps, tests, scores,
// destroys, refills and re-examines until nothing matches.
public partial class CCubeManager
{
	// Every layer but 2, the layer that rays ignore.
	const int PickLayers = ~(1 << 2);
	// A tile is pickable while it faces the camera this squarely.
	const float FacingLimit = -0.4F;

	// Set-up step 1: the energy rules of the kind of game.
	public void ApplyVariant()
	{
		CModeController controller = CModeController.Instance;
		if (controller == null || controller.m_Variant != 2) return;
		m_FirstMatchEnergy = -3;
		m_EnergyTable = new int[] { 1, 2, 2, 1, 2, 4 };
	}

	// The HUD whose stage event the cube listens to, kept so that the
	// handler leaves the one it joined (not a lookup while the scene goes).
	CHUD m_StageSource;

	// Set-up step 7: the stage handler; the intro re-rolls follow.
	void FinishSetUp()
	{
		m_StageSource = CHUD.Instance;
		if (m_StageSource != null) m_StageSource.m_StageEvent += OnStageStarted;
		m_IntroPending = true;
	}

	void OnDestroy()
	{
		if (m_StageSource != null) m_StageSource.m_StageEvent -= OnStageStarted;
		m_StageSource = null;
		// The selection markers rest at the scene's root between turns: they
		// go with the cube, not stay behind over the next screen.
		if (m_MarkerA != null) Object.Destroy(m_MarkerA);
		if (m_MarkerB != null) Object.Destroy(m_MarkerB);
	}

	// A cleared stage that brings the HUD to level 5 or 7 adds a colour; never more than 6.
	public void OnStageStarted(object sender, EventArgs args)
	{
		CHUD hud = CHUD.Instance;
		if (hud == null) return;
		int level = hud.Level;
		if ((level == 5 || level == 7) && m_ColourCount < 6) m_ColourCount++;
	}

	void Update()
	{
		if (CModeController.s_Paused) return;
		float dt = Time.deltaTime;
		Bob(dt);
		if (m_IntroPending) StepIntro(dt);
		if (!CGameManager.s_Playing) return;
		if (m_InputMode == 3)
		{
			if (StepTurn(dt)) EndTurn();
			return;
		}
		if (!Input.GetMouseButtonDown(0)) return;
		Camera camera = CModeController.s_MainCamera;
		if (camera == null) return;
		Ray ray = camera.ScreenPointToRay(Input.mousePosition);
		RaycastHit hit;
		if (Physics.RaycastFirst(ray, out hit, Single.PositiveInfinity, PickLayers)) Press(hit);
	}

	void Bob(float dt)
	{
		// On the AR target the cube keeps its seat: it drifts with no bob
		// there, and the plain views' depth would pull it off the target.
		if (CTrackableHandler.Above(transform) != null) return;
		m_BobPhase += m_BobSpeed * dt;
		Vector3 p = transform.position;
		float y = p.y + (float)Math.Sin(m_BobPhase) * 0.0015F;
		float x = p.x + (float)Math.Cos(m_BobPhase + 0.63F) * 0.0005F;
		int generation = (int)iPhoneSettings.generation;
		bool keepDepth = generation == 7 || generation == 10 || (int)Application.platform == 0;
		transform.position = new Vector3(x, y, keepDepth ? p.z : -1.2F);
	}

	void StepIntro(float dt)
	{
		m_IntroTimer += dt;
		if (m_IntroTimer <= 0.3F) return;
		for (int round = 0; round < 6; round++)
			foreach (CCubeFace face in m_Faces)
				if (face != null) face.RerollMatches();
		m_IntroPending = false;
	}

	// The tile a pointer ray hit, when it is a tile that faces the camera.
	public static CCubeTile PickedTile(RaycastHit hit)
	{
		Collider collider = hit.collider;
		if (collider == null || collider.gameObject.name != CGameLiterals.TileObjectName) return null;
		CCubeTile tile = collider.gameObject.GetComponent(typeof(CCubeTile)) as CCubeTile;
		Camera camera = CModeController.s_MainCamera;
		if (tile == null || camera == null) return null;
		float facing = Vector3.DotProduct(camera.transform.forwardAxis, -tile.transform.forwardAxis);
		return facing < FacingLimit ? tile : null;
	}

	// A press whose ray hit something: selects, reselects, deselects or
	// starts a turn by the input mode. Presses during a turn are ignored.
	public void Press(RaycastHit hit)
	{
		CCubeTile t = PickedTile(hit);
		if (t == null) return;
		if (m_InputMode == 1) SelectFirst(t);
		else if (m_InputMode == 2) SelectSecond(t);
	}

	void SelectFirst(CCubeTile t)
	{
		m_Groups.Add(new CMatchGroup(t));
		t.Select(NewModel(), m_FirstLift, m_LiftSpeed);
		m_InputMode = 2;
		PlaceMarker(m_MarkerA, t);
		PlayEffect(20);
	}

	void SelectSecond(CCubeTile t)
	{
		CCubeTile first = Anchor(0);
		if (first == null)
		{
			m_Groups.Clear();
			SelectFirst(t);
			return;
		}
		if (!IsAdjacent(first, t))
		{
			m_InputMode = 1;
			first.Flip(m_FirstLift);
			CCubeTile second = Anchor(1);
			if (second != null) second.Flip(m_SecondLift);
			ClearMarkers();
			// The groups go before a new first selection too, so that a
			// later turn swaps the tiles selected last.
			m_Groups.Clear();
			if (t != first) SelectFirst(t);
			else PlayEffect(27);
			return;
		}
		PlayEffect(31);
		m_Groups.Add(new CMatchGroup(t));
		t.Select(NewModel(), m_SecondLift, m_LiftSpeed);
		PlaceMarker(m_MarkerB, t);
		m_State = 1;
		m_InputMode = 3;
		CHUD hud = CHUD.Instance;
		if (hud != null) hud.SpendMove();
		Debug.ReportInfo("Turn: " + TileName(first) + " with " + TileName(t));
	}

	void EndTurn()
	{
		m_InputMode = 1;
		m_Groups.Clear();
		ClearMarkers();
	}

	static GameObject NewModel()
	{
		CEffectManager effects = CEffectManager.Instance;
		return effects != null ? effects.NewModel() : null;
	}

	static void PlaceMarker(GameObject marker, CCubeTile t)
	{
		if (marker == null) return;
		marker.transform.position = t.transform.position;
		marker.transform.rotation = t.transform.rotation;
		marker.transform.parent = t.transform;
	}

	public void ClearMarkers()
	{
		foreach (GameObject marker in new GameObject[] { m_MarkerA, m_MarkerB })
		{
			if (marker == null) continue;
			marker.transform.parent = null;
			marker.transform.position = Vector3.zero;
		}
	}

	public void SetState(int state)
	{
		m_PreviousState = m_State;
		m_State = state;
		Debug.ReportInfo("Turn state " + m_PreviousState + " -> " + state);
	}

	CCubeTile Anchor(int group)
	{
		return group < m_Groups.Count ? m_Groups[group].m_Anchor : null;
	}

	static string TileName(CCubeTile t)
	{
		return t == null ? "none" : t.m_FaceName + " (" + t.m_Row + ", " + t.m_Column + ")";
	}

	static void PlayEffect(int clip)
	{
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (sound != null) sound.PlayEffect(clip);
	}

	static void PlayEffectDelayed(int clip, float delay)
	{
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (sound != null) sound.PlayEffectDelayed(clip, delay);
	}

	static int Variant()
	{
		CModeController controller = CModeController.Instance;
		return controller != null ? controller.m_Variant : 0;
	}

	// One step of the turn machine; true when the turn is over.
	public bool StepTurn(float dt)
	{
		CHUD hud = CHUD.Instance;
		if (hud == null) return true;
		CCubeTile first = Anchor(0), second = Anchor(1);
		switch (m_State)
		{
			case 0:
				hud.CloseTurn();
				hud.m_Busy = false;
				LogTurnEnd(hud);
				return true;
			case 1:
				if (!NeitherLifting(first, second)) return false;
				Swap(first, second, false, m_HoldTime, m_FirstLift, m_SecondLift, m_MoveSpeed, m_EdgeSpeed);
				PlayEffect(29);
				SetState(3);
				return false;
			case 3:
				if (!NeitherMoving(first, second)) return false;
				if (m_PreviousState == 1)
					SetState(5);
				else
				{
					FinishSwap(first, second, m_FirstLift, m_SecondLift);
					SetState(2);
				}
				return false;
			case 5:
				TestSwappedGroups();
				if (m_MatchFound)
				{
					SetState(6);
					return false;
				}
				Swap(first, second, true, m_HoldTime, m_SecondLift, m_FirstLift, m_MoveSpeed, m_EdgeSpeed);
				hud.AddEnergy(1);
				SetState(3);
				return false;
			case 6:
				if (m_PreviousState != 10) FinishSwap(first, second, m_FirstLift, m_SecondLift);
				SetState(2);
				return false;
			case 2:
				if (!NeitherReturning(first, second)) return false;
				ClearMarkers();
				SetState(m_MatchFound ? 7 : 0);
				return false;
			case 7:
				Resolve();
				SetState(8);
				return false;
			case 8:
				Score(hud);
				SetState(4);
				return false;
			case 4:
				hud.m_Busy = true;
				if (!AllDestroyed()) return false;
				SetState(9);
				return false;
			case 9:
				m_RefillTimer += dt;
				if (m_RefillTimer < m_RefillWait) return false;
				m_RefillTimer = 0F;
				Refill();
				SetState(10);
				return false;
			case 10:
				m_RecheckTimer += dt;
				if (m_RecheckTimer < RecheckWait) return false;
				SetState(Reexamine(hud) ? 7 : 0);
				return false;
		}
		return true;
	}

	// The state-10 wait, doubled while a recolour group exists.
	public float RecheckWait
	{
		get { return m_RecolourGroup != null ? m_RecheckWait * 2F : m_RecheckWait; }
	}

	void LogTurnEnd(CHUD hud)
	{
		CHUD.s_StageStats s = hud.m_Stats;
		Debug.ReportInfo("Turn over: score " + hud.m_Score + " energy " + hud.m_Energy +
			" stats combo " + s.m_BestCombo + " cascade " + s.m_BestCascade + " corner " + s.m_CornerTriples +
			" four " + s.m_FourMatches + " five " + s.m_FiveMatches + " six " + s.m_SixMatches +
			" band " + s.m_BandSpecials + " face " + s.m_FaceSweeps + " line " + s.m_LineSpecials +
			" opposite " + s.m_OppositeSweeps + " double " + s.m_DoubleLineSpecials + " all " + s.m_AllFaceSweeps +
			" corners " + s.m_CornerSweeps + " recolour " + s.m_Recolours + " bonus " + s.m_BonusSpecials);
	}

	// State 5: the swapped tiles' groups not yet tested are tested; the
	// lines they find join the groups (already marked as tested).
	void TestSwappedGroups()
	{
		m_MatchFound = false;
		int count = m_Groups.Count;
		for (int i = 0; i < count; i++)
		{
			CMatchGroup g = m_Groups[i];
			if (g.m_Checked) continue;
			g.m_Found = TestMatch(g, m_Groups);
			g.m_Checked = true;
			if (g.m_Found) m_MatchFound = true;
		}
	}

	// Two tile lists are equal when they have the same count and every tile
	// of the first occurs in the second.
	public static bool SameTiles(List<CCubeTile> a, List<CCubeTile> b)
	{
		if (a.Count != b.Count) return false;
		foreach (CCubeTile t in a)
			if (!b.Contains(t)) return false;
		return true;
	}

	public static bool NotInList(CCubeTile t, List<CCubeTile> list)
	{
		return !list.Contains(t);
	}

	public static bool NeitherLifting(CCubeTile a, CCubeTile b)
	{
		return (a == null || a.m_AnimState != 1) && (b == null || b.m_AnimState != 1);
	}

	public static bool NeitherMoving(CCubeTile a, CCubeTile b)
	{
		return (a == null || a.m_AnimState != 5) && (b == null || b.m_AnimState != 5);
	}

	public static bool NeitherReturning(CCubeTile a, CCubeTile b)
	{
		return (a == null || a.m_AnimState != 4) && (b == null || b.m_AnimState != 4);
	}

	public static bool IsAdjacent(CCubeTile a, CCubeTile b)
	{
		if (a == null || b == null || a == b) return false;
		foreach (int d in new int[] { 2, 0, 3, 1 })
			if (a.m_Neighbours[d] == b) return true;
		return false;
	}

	// Starts the two tiles' moves towards each other. A swap back also
	// hands the overlays back with the special kinds.
	public static void Swap(CCubeTile a, CCubeTile b, bool swapBack, float holdTime, float liftA, float liftB,
		float moveSpeed, float edgeSpeed)
	{
		if (a == null || b == null) return;
		int special = a.m_Special;
		a.m_Special = b.m_Special;
		b.m_Special = special;
		if (swapBack)
		{
			Transform overlay = a.m_Overlay;
			a.m_Overlay = b.m_Overlay;
			b.m_Overlay = overlay;
			OntoModel(a);
			OntoModel(b);
		}
		int colourA = a.m_Colour, colourB = b.m_Colour;
		int[] order = { 1, 3, 0, 2 };
		foreach (int d in order)
			if (a.m_Neighbours[d] == b) a.MoveTo(colourB, d, swapBack, holdTime, liftA, moveSpeed, edgeSpeed);
		foreach (int d in order)
			if (b.m_Neighbours[d] == a) b.MoveTo(colourA, d, swapBack, holdTime, liftB, moveSpeed, edgeSpeed);
	}

	static void OntoModel(CCubeTile t)
	{
		if (t.m_Overlay == null) return;
		Transform holder = t.m_Model != null ? t.m_Model.transform : t.transform;
		t.m_Overlay.parent = holder;
		t.m_Overlay.rotation = holder.rotation;
		t.m_Overlay.localPosition = new Vector3(0F, 0F, -0.01F);
	}

	// Ends a swap: both models sink back and each tile wears the overlay of
	// the special kind it now holds.
	public static void FinishSwap(CCubeTile a, CCubeTile b, float liftA, float liftB)
	{
		if (a == null || b == null) return;
		a.Flip(liftA);
		b.Flip(liftB);
		foreach (CCubeTile t in new CCubeTile[] { a, b })
		{
			if (t.m_Overlay != null)
			{
				t.m_Overlay.parent = null;
				Object.Destroy(t.m_Overlay.gameObject);
				t.m_Overlay = null;
			}
			if (t.m_Special != 0) WearOverlay(t);
		}
	}

	static void WearOverlay(CCubeTile t)
	{
		CColorManager colours = CColorManager.Instance;
		if (colours == null) return;
		int slot = CColorManager.SlotOfKind(t.m_Special);
		GameObject prefab = colours.SpecialPrefab(slot);
		if (prefab == null) return;
		GameObject overlay = Object.Replicate(prefab) as GameObject;
		Material[] materials = colours.SpecialMaterials(slot);
		if (overlay.renderer != null && materials != null && t.m_Colour >= 0 && t.m_Colour < materials.Length)
			overlay.renderer.material = materials[t.m_Colour];
		overlay.transform.position = t.transform.position + t.transform.forwardAxis * -0.01F;
		overlay.transform.rotation = t.transform.rotation;
		overlay.transform.parent = t.transform;
		t.m_Overlay = overlay.transform;
	}

	bool AllDestroyed()
	{
		foreach (CMatchGroup g in m_Groups)
		{
			if (g.m_Tiles.Count < 3) continue;
			foreach (CCubeTile t in g.m_Tiles)
				if (t != null && !t.m_Destroyed) return false;
		}
		if (m_EffectGroup != null)
			foreach (CCubeTile t in m_EffectGroup.m_Tiles)
				if (t != null && !t.m_Destroyed) return false;
		return true;
	}
}
