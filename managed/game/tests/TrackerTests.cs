using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The AR kit's tracker behaviour over the kit the player installs; its
	// runs with a scenario (tests/ar-*.txt) check what that scenario sets up,
	// the plain runs what an empty scenario gives.
	public class TrackerTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

		class Recorder : IInitErrorHandler
		{
			public readonly List<string> calls = new List<string>();
			public void HandleErrorCode(int errorCode) { calls.Add("code " + errorCode); }
			public void HandleErrorFlag(bool errorOccurred) { calls.Add("flag " + errorOccurred); }
		}

		public void Dispose()
		{
			foreach (Object o in made) Object.Destroy(o);
		}

		GameObject Make(string name)
		{
			GameObject o = new GameObject(name);
			made.Add(o);
			return o;
		}

		public IEnumerator TestTheTrackerStartsOrHandsOnItsError()
		{
			GameObject eye = Make("AR Camera");
			eye.AddComponent(typeof(Camera));
			TrackerBehaviour tracker = eye.AddComponent(typeof(TrackerBehaviour)) as TrackerBehaviour;
			CARErrorScreen screen = eye.AddComponent(typeof(CARErrorScreen)) as CARErrorScreen;
			VideoBackgroundBehaviour background = eye.AddComponent(typeof(VideoBackgroundBehaviour)) as VideoBackgroundBehaviour;
			Recorder recorder = new Recorder();
			tracker.RegisterInitErrorHandler(recorder);

			GameObject target = Make("AR Target");
			TrackableBehaviour trackable = target.AddComponent(typeof(TrackableBehaviour)) as TrackableBehaviour;
			target.AddComponent(typeof(CTrackableHandler));
			GameObject content = Make("AR Cube");
			content.transform.parent = target.transform;
			Renderer shown = content.AddComponent("MeshRenderer") as Renderer;
			yield return null;
			yield return null;

			int code = ARKitNative.getInitErrorCode();
			if (code < 0)
			{
				Check.Equal("code " + code + ",flag True", string.Join(",", recorder.calls.ToArray()), "code first, then the flag");
				Check.Equal(true, screen.m_ShowError, "the error screen shows");
				Check.True(screen.m_Message.Length > 0, "with the code's message");
				Check.Equal(false, tracker.IsRunning, "the tracker is stopped");
				Check.Equal(false, shown.enabled, "nothing tracked");
				yield break;
			}
			Check.Equal(0, recorder.calls.Count, "no error, no handler call");
			Check.Equal(true, tracker.IsRunning, "the tracker runs");
			ARKitNative.TrackableData[] data = new ARKitNative.TrackableData[1];
			ARKitNative.updateQCAR(null, 0, data, 1, 1);
			bool seen = data[0].status == 3 || data[0].status == 4;
			Check.Equal(seen, shown.enabled, "the content shows exactly while the kit sees the target");
			Check.Equal(3, eye.camera.clearFlags, "the picture drawn, the camera clears depth only");
			Texture2D picture = background.Picture(320, 480);
			Color desk = picture.GetPixel(5, 5);
			Check.True(desk.r > desk.b + 0.15F, "the desk is brown");
			if (data[0].status == 4)
			{
				// The target 0.5 right at distance 3: its centre 0.5 / 3 x 240 / tan 30 = 69 pixels
				// right of the middle; 20 pixels off it a checker cell, grey (rows run bottom up).
				Color cell = picture.GetPixel(160 + 69 + 20, 239 + 20);
				Check.Near(cell.r, cell.b, 0.01F, "the target is grey");
				Check.True(cell.r > 0.4F, "a checker cell, not the frame");
				Check.Equal(TrackableBehaviour.Status.Tracked, trackable.CurrentStatus, "the status reached the trackable");
				Vector3 expected = eye.transform.TransformPoint(new Vector3(data[0].px, data[0].py, data[0].pz));
				Check.Near(expected, target.transform.position, 1e-4F, "the target where the camera sees it");
			}
		}

		// Switched off (as the flow does when it leaves the AR view) the tracker
		// stops and the picture goes: the camera clears as it did before.
		// Switched on again, its next frame starts the camera and the tracker
		// anew, as the next AR game needs.
		public IEnumerator TestAStopTakesThePictureAwayAndTheNextEnableStartsAgain()
		{
			GameObject eye = Make("AR Camera Again");
			Camera view = eye.AddComponent(typeof(Camera)) as Camera;
			view.clearFlags = 2;
			TrackerBehaviour tracker = eye.AddComponent(typeof(TrackerBehaviour)) as TrackerBehaviour;
			eye.AddComponent(typeof(VideoBackgroundBehaviour));
			tracker.RegisterInitErrorHandler(new Recorder());
			yield return null;
			yield return null;
			if (ARKitNative.getInitErrorCode() < 0)
			{
				Check.Equal(false, tracker.IsRunning, "a start-up error keeps it stopped");
				yield break;
			}
			Check.Equal(true, tracker.IsRunning, "the tracker runs");
			Check.Equal(3, view.clearFlags, "the picture drawn, the camera clears depth only");
			tracker.enabled = false;
			Check.Equal(false, tracker.IsRunning, "switched off, it stops");
			Check.Equal(2, view.clearFlags, "the camera clears its colour again");
			yield return null;
			Check.Equal(2, view.clearFlags, "no picture while it is off");
			tracker.enabled = true;
			yield return null;
			Check.Equal(true, tracker.IsRunning, "switched on, it starts again");
			Check.Equal(3, view.clearFlags, "with the picture");
		}
	}
}
