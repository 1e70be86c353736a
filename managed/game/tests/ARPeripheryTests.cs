using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The tracking handler, the AR error screen and the frame-rate colours,
	// over objects made here.
	public class ARPeripheryTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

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

		// A target with a rendered child; with or without the kit's trackable.
		Renderer MakeTarget(bool withTrackable, out TrackableBehaviour trackable)
		{
			GameObject target = Make("AR Target");
			trackable = withTrackable ? target.AddComponent(typeof(TrackableBehaviour)) as TrackableBehaviour : null;
			target.AddComponent(typeof(CTrackableHandler));
			GameObject child = Make("AR Content");
			child.transform.parent = target.transform;
			Renderer shown = child.AddComponent("MeshRenderer") as Renderer;
			Check.True(shown != null, "the content has a renderer");
			return shown;
		}

		public IEnumerator TestTrackingShowsTheContentWhileDetectedOrTracked()
		{
			TrackableBehaviour trackable;
			Renderer content = MakeTarget(true, out trackable);
			yield return null;
			Check.Equal(false, content.enabled, "hidden at start-up");
			trackable.OnTrackerUpdate(TrackableBehaviour.Status.Tracked);
			Check.Equal(true, content.enabled, "shown while tracked");
			trackable.OnTrackerUpdate(TrackableBehaviour.Status.Detected);
			Check.Equal(true, content.enabled, "tracked to detected stays shown");
			foreach (TrackableBehaviour.Status lost in new[] { TrackableBehaviour.Status.NotFound, TrackableBehaviour.Status.Undefined, TrackableBehaviour.Status.Unknown })
			{
				trackable.OnTrackerUpdate(TrackableBehaviour.Status.Tracked);
				trackable.OnTrackerUpdate(lost);
				Check.Equal(false, content.enabled, "hidden when " + lost);
			}
			// Only a change is an event: a renderer switched on by hand stays on.
			content.enabled = true;
			trackable.OnTrackerUpdate(TrackableBehaviour.Status.Unknown);
			Check.Equal(true, content.enabled, "no event without a change");
		}

		public IEnumerator TestWithoutATrackableTheContentStaysHidden()
		{
			TrackableBehaviour none;
			Renderer content = MakeTarget(false, out none);
			yield return null;
			yield return null;
			Check.Equal(false, content.enabled, "hidden for good");
		}

		public void TestErrorScreenRectangles()
		{
			Rect label = CARErrorScreen.LabelRect(320, 480);
			Check.Equal(new Rect(10, 25, 300, 385), label, "label at 320 x 480");
			Check.Equal(new Rect(85, 420, 150, 50), CARErrorScreen.ButtonRect(320, 480), "button at 320 x 480");
			Check.Equal(85F, CARErrorScreen.ButtonRect(321, 480).x, "button at 321 wide");
		}

		public void TestErrorScreenMessagesAndFlag()
		{
			GameObject holder = Make("AR Error Camera");
			Camera eye = holder.AddComponent(typeof(Camera)) as Camera;
			eye.clearFlags = 1;
			CARErrorScreen screen = holder.AddComponent(typeof(CARErrorScreen)) as CARErrorScreen;
			HashSet<string> messages = new HashSet<string>();
			foreach (int code in new[] { -1, -2, -3 })
			{
				screen.m_Message = "";
				screen.HandleErrorCode(code);
				Check.True(screen.m_Message.Length > 0, "a message for " + code);
				messages.Add(screen.m_Message);
			}
			Check.Equal(3, messages.Count, "one message a code");
			foreach (int code in new[] { -4, 0 })
			{
				screen.m_Message = "";
				screen.HandleErrorCode(code);
				screen.HandleErrorFlag(true);
				Check.Equal("", screen.m_Message, "no message for " + code);
				Check.Equal(true, screen.m_ShowError, "shown for " + code);
			}
			Check.Equal(2, eye.clearFlags, "solid colour behind the window");
			screen.HandleErrorFlag(false);
			Check.Equal(false, screen.m_ShowError, "hidden again");
			Check.Equal(2, eye.clearFlags, "the clear flags stay");
		}

		public void TestFrameRateColours()
		{
			Check.Equal(Color.red, CFrameRateDisplay.RateColor(9F), "9 fps");
			Check.Equal(Color.yellow, CFrameRateDisplay.RateColor(20F), "20 fps");
			Check.Equal(Color.green, CFrameRateDisplay.RateColor(30F), "30 fps");
			Check.Equal(Color.yellow, CFrameRateDisplay.RateColor(10F), "10 fps");
		}
	}
}
