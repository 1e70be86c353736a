using KorvoEngine;

namespace KorvoEngineTests
{
	// Used by the native panel-slide run (Tests/Animation/PanelSlideRunTests.cpp),
	// not by a C# test: plays the panel's clip and logs, at a few frames, the
	// clip time and the position the animation gave the panel.
	public class PanelSlideLogger : MonoBehaviour
	{
		float started;
		int frame;

		void Start()
		{
			started = Time.time;
			gameObject.animation.Play("Slide");
		}

		void LateUpdate()
		{
			++frame;
			if (frame % 15 != 0) return;
			float clipTime = (float)(Time.time - started);
			Debug.ReportInfo("Panel slide t=" + clipTime.ToString("R") + " x=" + transform.localPosition.x.ToString("R"));
		}
	}
}
