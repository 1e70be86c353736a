using KorvoEngine;

namespace KorvoPlayerTests
{
	// Switches its camera's background to another flat colour from a given
	// frame on (the frames after it show how an effect follows the change).
	public class BackgroundSwitch : MonoBehaviour
	{
		public int switchFrame = 8;
		public Color after = new Color(1f, 1f, 1f, 1f);

		void Update()
		{
			if (Time.frameCount >= switchFrame)
				camera.backgroundColor = after;
		}
	}
}
