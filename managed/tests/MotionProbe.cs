using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The motion bundle's probe (Tests/Dynamics/motion-bundle.json): logs the
	// positions of the dropped body and of the body pushed by its relative
	// constant force at every fixed step, and after Steps steps checks them
	// against the closed form of the kit's integrator (velocity first, then
	// position, each fixed step): after k steps of dt under acceleration a,
	// the offset is a dt^2 k (k + 1) / 2. Scripts' fixed updates run before
	// the step, so the nth call sees n - 1 steps. Ends with the runner's
	// closing line.
	public class MotionProbe : MonoBehaviour
	{
		public const int Steps = 50;
		const float kFixedDelta = 0.02F;
		const float kGravity = -9.81F;
		const float kPushAcceleration = 4F / 2F;  // the force over the mass, along world y

		Transform dropped, pushed;
		Vector3 droppedStart, pushedStart;
		int calls;
		float worstDropped, worstPushed;
		bool done;

		void Start()
		{
			dropped = GameObject.Find("Dropped").transform;
			pushed = GameObject.Find("Pushed").transform;
			droppedStart = dropped.position;
			pushedStart = pushed.position;
		}

		void FixedUpdate()
		{
			if (done) return;
			int k = calls++;
			float closed = kFixedDelta * kFixedDelta * k * (k + 1) / 2F;
			Vector3 d = dropped.position, p = pushed.position;
			Debug.ReportInfo(String.Format("step {0}: dropped {1:F5} {2:F5} {3:F5} pushed {4:F5} {5:F5} {6:F5}", k,
				d.x, d.y, d.z, p.x, p.y, p.z));
			worstDropped = Math.Max(worstDropped, Math.Abs(d.y - (droppedStart.y + kGravity * closed)) +
				Math.Abs(d.x - droppedStart.x) + Math.Abs(d.z - droppedStart.z));
			worstPushed = Math.Max(worstPushed, Math.Abs(p.y - (pushedStart.y + kPushAcceleration * closed)) +
				Math.Abs(p.x - pushedStart.x) + Math.Abs(p.z - pushedStart.z));
			if (calls <= Steps) return;
			done = true;
			bool passed = worstDropped <= 1e-4F && worstPushed <= 1e-4F;
			if (!passed)
				Debug.ReportError(String.Format("MotionProbe FAILED: off the closed form by {0} (dropped) and {1} (pushed)",
					worstDropped, worstPushed));
			Debug.ReportInfo(passed ? "1 passed, 0 failed" : "0 passed, 1 failed");
		}
	}
}
