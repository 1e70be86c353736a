using KorvoEngine;

namespace SampleGame
{
	// Logs each frame it is updated in with the game time and the frame's
	// delta, and the application's pause and quit. A targetFrameRate other
	// than 0 caps the application's frame rate from the start.
	public class FrameLogger : MonoBehaviour
	{
		public int targetFrameRate;
		int frames;

		void Start()
		{
			if (targetFrameRate != 0)
				Application.targetFrameRate = targetFrameRate;
			Debug.ReportInfo(name + " starts");
		}

		void Update()
		{
			frames++;
			Debug.ReportInfo(name + " frame " + frames + " time " + Time.time.ToString("F6") + " delta " +
			                 Time.deltaTime.ToString("F6"));
		}

		void OnApplicationPause(bool paused)
		{
			Debug.ReportInfo(name + (paused ? " paused" : " resumed") + " after " + frames + " frames");
		}

		void OnApplicationQuit()
		{
			Debug.ReportInfo(name + " quits after " + frames + " frames");
		}
	}
}
