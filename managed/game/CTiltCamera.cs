using KorvoEngine;

// First form of the tilt parallax camera: the fields the menus set (the
// shift scales) with their defaults, and the recalibration the menus ask
// for, logged. The parallax itself comes with the game flow.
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

	// Calls so far, for the menus' tests.
	public int m_Calibrations;

	// The accelerometer's reading, made a unit vector and rounded to three decimals.
	public void Calibrate()
	{
		Vector3 a = Input.acceleration.unit;
		m_Calibration = new Vector3(Mathf.Round(a.x * 1000F) / 1000F, Mathf.Round(a.y * 1000F) / 1000F,
			Mathf.Round(a.z * 1000F) / 1000F);
		++m_Calibrations;
		Debug.ReportInfo("Tilt camera " + name + " calibrated: " + m_Calibration);
	}
}
