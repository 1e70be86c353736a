using KorvoEngine;

namespace SampleGame
{
	// Turns its object by a fixed rate about its own axes. The turn follows
	// the frame time, so a run on the fixed clock turns the same way each time.
	public class Spinner : MonoBehaviour
	{
		public Vector3 degreesPerSecond = new Vector3(20, 45, 0);

		void Update()
		{
			transform.TurnBy(degreesPerSecond * Time.deltaTime);
		}
	}
}
