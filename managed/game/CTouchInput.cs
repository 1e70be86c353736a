using System.Collections.Generic;
using KorvoEngine;

// Follows one finger (or the mouse where there is no touch screen), tells
// which of the two tagged target objects a touch began on and records the
// touch's phase. Its start-up, frame step and touch-began step may be
// overridden by a derived component.
public class CTouchInput : MonoBehaviour
{
	public AudioSource m_Audio;
	public int m_Value;
	// 0: follow touches; 1: run OnIdle instead.
	public int m_Mode;
	// The target the touch began on: 0 or 1.
	public int m_Target;
	// 2 while the finger rests, 1 after a move.
	public int m_State;
	// The last phase seen: 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled.
	public int m_Phase;
	public int m_ExtraA;
	public int m_ExtraB;

	static Dictionary<string, int> s_Targets;

	public int Value { get { return m_Value; } set { m_Value = value; } }
	public int Mode { get { return m_Mode; } set { m_Mode = value; } }
	public int ExtraA { get { return m_ExtraA; } set { m_ExtraA = value; } }
	public int ExtraB { get { return m_ExtraB; } set { m_ExtraB = value; } }
	public AudioSource Audio { get { return m_Audio; } }

	static Dictionary<string, int> Targets
	{
		get
		{
			if (s_Targets == null)
			{
				s_Targets = new Dictionary<string, int>(2);
				s_Targets.Add(CGameLiterals.TouchTargetNames[0], 0);
				s_Targets.Add(CGameLiterals.TouchTargetNames[1], 1);
			}
			return s_Targets;
		}
	}

	public virtual void OnIdle()
	{
	}

	// Casts the pointer's ray from the main camera and keeps the target it hit.
	public virtual void OnTouchBegan(Vector3 screenPoint)
	{
		Camera camera = CModeController.s_MainCamera;
		if (camera == null) return;
		Ray ray = camera.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0F));
		Pick(Physics.RaycastAll(ray, CGameLiterals.TouchDistance));
	}

	public virtual void UpdateInput()
	{
		int count = Input.touchCount;
		bool single = m_Mode == 0 && count == 1;
		Touch touch = single ? Input.GetTouch(0) : new Touch();
		Dispatch(count, touch.touchPhase, single ? (Vector3)touch.screenPoint : Input.mousePosition,
			Input.GetMouseButtonDown(0), Input.GetMouseButton(0), Input.GetMouseButtonUp(0));
	}

	public virtual void Start()
	{
		m_ExtraA = 0;
		m_ExtraB = 0;
		m_Audio = gameObject.AddComponent(typeof(AudioSource)) as AudioSource;
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (sound != null) sound.RegisterSource(m_Audio);
	}

	void Update()
	{
		UpdateInput();
	}

	// One frame's readings: one touch decides by its phase, any other count
	// of touches falls back to the mouse's primary button.
	public void Dispatch(int touchCount, TouchPhase phase, Vector3 point, bool pressed, bool held, bool released)
	{
		if (m_Mode == 1)
		{
			OnIdle();
			return;
		}
		if (m_Mode != 0) return;
		if (touchCount == 1)
		{
			switch (phase)
			{
			case TouchPhase.Began:
				OnTouchBegan(point);
				m_Phase = 0;
				break;
			case TouchPhase.Moved:
				OnMoved();
				m_Phase = 1;
				break;
			case TouchPhase.Stationary:
				m_Phase = 2;
				m_State = 2;
				break;
			case TouchPhase.Ended:
				OnEnded();
				m_Phase = 3;
				break;
			case TouchPhase.Canceled:
				m_Phase = 4;
				break;
			}
			return;
		}
		if (pressed) OnTouchBegan(point);
		else if (held) OnMoved();
		else if (released) OnEnded();
	}

	// Of the hits in their order, each tagged one with a target's name sets
	// the target, so the last such hit wins.
	public void Pick(RaycastHit[] hits)
	{
		if (hits == null) return;
		foreach (RaycastHit hit in hits)
		{
			Transform t = hit.transform;
			if (t == null || t.tag != CGameLiterals.TouchTag) continue;
			int target;
			if (Targets.TryGetValue(t.name, out target)) m_Target = target;
		}
	}

	void OnMoved()
	{
		m_State = 1;
	}

	void OnEnded()
	{
	}
}
