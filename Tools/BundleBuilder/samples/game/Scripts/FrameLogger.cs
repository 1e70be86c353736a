using KorvoEngine;

namespace SampleGame
{
	// Logs each frame it is updated in, and the application's pause and quit.
	public class FrameLogger : MonoBehaviour
	{
		int frames;

		void Start()
		{
			Debug.ReportInfo(name + " starts");
		}

		void Update()
		{
			frames++;
			Debug.ReportInfo(name + " frame " + frames);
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
