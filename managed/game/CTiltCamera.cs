using KorvoEngine;

// Parallax of the plain views: as the device tilts away from its calibrated
// rest attitude the camera moves sideways and its projection is skewed by
// the same amount, so the scene is seen as through a window behind the
// screen. It also runs the slow dolly the controller starts with a game.
public class CTiltCamera : MonoBehaviour
{
	public float m_ShiftScaleX = 2.5F;
	public float m_ShiftScaleY = 2.5F;
	public Vector3 m_StartPosition;
	public float m_Dolly;
	public float m_DollyTarget;
	public float m_DollySpeed = 1.0F;
	public float m_DollyVelocity;
	public Vector3 m_Calibration;
	public float m_FilterTime = 0.13333334F;
	public float m_FilterScale = 1.0F;
	public float m_FilterFactor = 0.13333334F;
	public Vector3 m_Acceleration;
	public float m_ScreenWidth;
	public float m_ScreenHeight;

	// Calibrations so far (the menus' tests count them).
	public int m_Calibrations;

	// The accelerometer's reading, made a unit vector and rounded to three decimals.
	public void Calibrate()
	{
		m_Calibration = Rounded(Input.acceleration);
		++m_Calibrations;
		Debug.ReportInfo("Tilt camera " + name + " calibrated: " + m_Calibration);
	}

	public static Vector3 Rounded(Vector3 reading)
	{
		Vector3 a = reading.unit;
		return new Vector3(Mathf.Round(a.x * 1000F) / 1000F, Mathf.Round(a.y * 1000F) / 1000F,
			Mathf.Round(a.z * 1000F) / 1000F);
	}

	// Both start-up steps run before the first frame's step: the constants,
	// the rest position and the calibration at Awake, the first reading and
	// the screen size at Start.
	void Awake()
	{
		m_FilterTime = 0.13333334F;
		m_FilterScale = 1.0F;
		m_FilterFactor = m_FilterTime / m_FilterScale;
		m_Acceleration = Vector3.zero;
		m_StartPosition = transform.position;
		Calibrate();
	}

	void Start()
	{
		m_Acceleration = Input.acceleration;
		m_ScreenWidth = Screen.width;
		m_ScreenHeight = Screen.height;
	}

	// After the controller has placed the camera in the frame.
	void LateUpdate()
	{
		Step(Input.acceleration, (int)Screen.orientation, Time.deltaTime);
	}

	// The tilt offset of a smoothed reading against the calibration, by the
	// screen's orientation and which way the device faces; at most length 1.
	public static Vector2 Offset(Vector3 a, Vector3 c, int orientation)
	{
		Vector2 v;
		if (orientation == 3)
			v = a.z > 0F ? new Vector2(c.y - a.y, a.x - c.x) : new Vector2(a.y - c.y, c.x - a.x);
		else
			v = a.z > 0F ? new Vector2(a.y - c.y, a.x - c.x) : new Vector2(c.y - a.y, a.x - c.x);
		float squared = v.x * v.x + v.y * v.y;
		if (squared > 1F)
		{
			float length = Mathf.Sqrt(squared);
			v = new Vector2(v.x / length, v.y / length);
		}
		return v;
	}

	// One frame: smoothing, offset, dolly, position and the skewed projection.
	public void Step(Vector3 reading, int orientation, float frameTime)
	{
		m_Acceleration = new Vector3(Mathf.Lerp(m_Acceleration.x, reading.x, m_FilterFactor),
			Mathf.Lerp(m_Acceleration.y, reading.y, m_FilterFactor), Mathf.Lerp(m_Acceleration.z, reading.z, m_FilterFactor));
		Vector2 v = Offset(m_Acceleration, m_Calibration, orientation);
		StepDolly(frameTime);
		transform.position = new Vector3(m_StartPosition.x + v.x * m_ShiftScaleX, m_StartPosition.y + v.y * m_ShiftScaleY,
			m_StartPosition.z - m_Dolly);
		Camera cam = camera;
		if (cam == null) return;
		Matrix4x4 p = cam.projectionMatrix;
		float n = cam.nearClipPlane;
		float f = cam.farClipPlane;
		float w = 2F * n / p[0, 0];
		float h = 2F * n / p[1, 1];
		float left = -w / 2F - v.x * m_ShiftScaleX;
		float bottom = -h / 2F - v.y * m_ShiftScaleY;
		cam.projectionMatrix = OffAxisProjection(left, left + w, bottom, bottom + h, n, f);
	}

	// The dolly pulls back to its target and then approaches the rest
	// position at a tenth of its speed, stopping exactly there.
	public void StepDolly(float frameTime)
	{
		m_Dolly += m_DollyVelocity * frameTime;
		if (m_Dolly <= m_DollyTarget && m_DollyVelocity < 0F)
		{
			m_DollyVelocity = 0F;
			m_Dolly = 0F;
		}
		if (m_Dolly > m_DollyTarget && m_DollyVelocity >= 0F)
		{
			m_DollyVelocity = -0.1F * m_DollySpeed;
			m_DollyTarget = 0F;
		}
		if (m_DollyVelocity <= 0F && m_Dolly < m_DollyTarget)
			m_DollyVelocity = m_DollySpeed;
	}

	public static Matrix4x4 OffAxisProjection(float left, float right, float bottom, float top, float near, float far)
	{
		Matrix4x4 m = Matrix4x4.zero;
		m[0, 0] = 2F * near / (right - left);
		m[0, 2] = (right + left) / (right - left);
		m[1, 1] = 2F * near / (top - bottom);
		m[1, 2] = (top + bottom) / (top - bottom);
		m[2, 2] = -(far + near) / (far - near);
		m[2, 3] = -2F * far * near / (far - near);
		m[3, 2] = -1F;
		return m;
	}
}
