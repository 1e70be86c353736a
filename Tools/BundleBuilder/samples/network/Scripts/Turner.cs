using KorvoEngine;

namespace NetworkSample
{
	// The cube: on the server (once "OnServerInitialized" arrived) it turns
	// about the vertical axis at a fixed rate of real time; on every side it
	// logs its rotation each frame, before it turns, and the server also
	// after it turns (its last frame's turn is sent but meets no next frame).
	public class Turner : MonoBehaviour
	{
		public float degreesPerSecond = 90;
		public float angle;
		bool serving;

		void Start()
		{
			Application.targetFrameRate = 60;
		}

		void OnServerInitialized(NetworkPlayer player)
		{
			serving = true;
			Debug.ReportInfo("OnServerInitialized " + player);
		}

		void Update()
		{
			LogRotation();
			if (!serving)
				return;
			angle = (angle + degreesPerSecond * Time.deltaTime) % 360F;
			transform.localRotation = Quaternion.Euler(0, angle, 0);
			LogRotation();
		}

		void LogRotation()
		{
			Quaternion r = transform.localRotation;
			Debug.ReportInfo("rotation " + r.x.ToString("R") + " " + r.y.ToString("R") + " " + r.z.ToString("R") + " " +
			                 r.w.ToString("R"));
		}
	}
}
