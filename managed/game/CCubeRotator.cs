using KorvoEngine;

// Spins the tile cube by a finger dragged across the screen: the last two
// pointer positions are mapped onto a virtual trackball, their cross
// product feeds an angular velocity that decays by the damping each frame,
// and the accumulated rotation is set on the cube every frame. The HUD
// switches it off while a round's results are up.
public class CCubeRotator : MonoBehaviour
{
	// Below this length the spin stops.
	public const float RestSpeed = 0.00001F;

	public Transform m_Cube;
	public float m_Sensitivity = 15F;
	public float m_Damping = 0.9F;
	public float m_BallSize = 10F;
	public Vector3 m_PreviousPoint;
	public Vector3 m_CurrentPoint;
	public Vector3 m_PreviousBall;
	public Vector3 m_CurrentBall;
	public Vector3 m_AngularVelocity;
	public Quaternion m_Rotation = Quaternion.identity;
	public Quaternion m_PreviousRotation = Quaternion.identity;
	public Vector3 m_InitialAngles;
	public bool m_Dragging;

	public bool IsDragging { get { return m_Dragging; } set { m_Dragging = value; } }

	public void StopDrag()
	{
		m_Dragging = false;
	}

	void Start()
	{
		GameObject cube = GameObject.Find(CGameLiterals.CubeName);
		m_Cube = cube != null ? cube.transform : null;
		if (m_Cube == null) CFlowLookup.Missing(CGameLiterals.CubeName);
		Reset();
	}

	public void Reset()
	{
		m_Rotation = Quaternion.Euler(m_InitialAngles);
		m_PreviousRotation = m_Rotation;
		m_AngularVelocity = Vector3.zero;
		m_Sensitivity = 5F + 10F * PlayerPrefs.GetFloat(CGameLiterals.RotationSensitivityKey, 0F);
		m_Dragging = false;
	}

	void Update()
	{
		Step(Input.GetMouseButton(0), Input.mousePosition, Time.deltaTime);
	}

	// One frame with the pointer's state; does nothing outside play, without
	// the cube or without the main camera.
	public void Step(bool held, Vector3 pointer, float frameTime)
	{
		if (!CGameManager.s_Playing || m_Cube == null || CModeController.s_MainCamera == null) return;
		if (!held)
		{
			m_Dragging = false;
		}
		else if (!m_Dragging)
		{
			m_Dragging = true;
			m_PreviousPoint = pointer;
			m_CurrentPoint = pointer;
		}
		if (m_Dragging)
		{
			m_PreviousPoint = m_CurrentPoint;
			m_CurrentPoint = pointer;
			m_CurrentBall = MapToBall(m_CurrentPoint);
			m_PreviousBall = MapToBall(m_PreviousPoint);
			m_AngularVelocity += Vector3.CrossProduct(m_PreviousBall, m_CurrentBall) * m_Sensitivity * frameTime;
		}
		m_AngularVelocity *= m_Damping;
		float speed = Vector3.Length(m_AngularVelocity);
		if (speed > 0F && speed < RestSpeed)
		{
			m_AngularVelocity = Vector3.zero;
			speed = 0F;
		}
		if (speed > 0F)
		{
			Quaternion q = new Quaternion(m_AngularVelocity.x, m_AngularVelocity.y, m_AngularVelocity.z,
				Vector3.DotProduct(m_PreviousBall, m_CurrentBall));
			q = Quaternion.Euler(-q.eulerDegrees);
			// The ball's turn is the screen's; under a parent that turns (the
			// AR target) it is taken into the parent's frame.
			Transform parent = m_Cube.parent;
			if (parent != null)
			{
				Quaternion p = parent.rotation;
				q = Quaternion.Inverse(p) * q * p;
			}
			m_PreviousRotation = m_Rotation;
			m_Rotation = q * m_PreviousRotation;
		}
		// Relative to the cube's parent: the board's root, which does not turn,
		// or in the AR game the target, whose pose the cube then keeps.
		m_Cube.localRotation = m_Rotation;
	}

	// A pixel position on the trackball: inside the ball's radius the point
	// is lifted onto its surface, outside it is pulled onto the rim; the
	// result is a world direction through the main camera.
	public Vector3 MapToBall(Vector3 point)
	{
		float sx = 1F / ((Screen.width - 1F) * 0.5F);
		float sy = 1F / ((Screen.height - 1F) * 0.5F);
		float px = 1F - point.x * sx;
		float py = 1F - point.y * sy;
		float d = px * px + py * py;
		Vector3 v;
		if (d <= m_BallSize)
		{
			v = new Vector3(px, py, Mathf.Sqrt(m_BallSize - d));
		}
		else
		{
			float k = m_BallSize / Mathf.Sqrt(d);
			v = new Vector3(px * k, py * k, 0F);
		}
		return CModeController.s_MainCamera.cameraToWorldMatrix.TransformDirection(v);
	}
}
