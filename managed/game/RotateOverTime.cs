using KorvoEngine;

// Spins its object: the angles follow the elapsed time, not the frame rate.
public class RotateOverTime : MonoBehaviour
{
	public Vector3 rate = new Vector3(20F, 15F, 5F);

	void Update()
	{
		transform.localEulerAngles = rate * Time.time;
	}

	public static void Main()
	{
	}
}
