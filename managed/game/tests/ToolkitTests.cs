using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The sprite toolkit: easings, the animation runner (stepped by hand on a
	// runner of the test's own), sliders and toggles, and input from fed
	// pointers through a camera of the test's own, far from the scene.
	public class ToolkitTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly UIAnimationRunner runner = new UIAnimationRunner();
		readonly List<string> log = new List<string>();
		Camera testCamera;

		public void Dispose()
		{
			UIManager.PointerSource = null;
			if (testCamera != null) UIManager.RemoveCamera(testCamera);
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		GameObject Make(string name)
		{
			GameObject o = new GameObject(name);
			made.Add(o);
			return o;
		}

		UIAnimationHandler Logger(string what)
		{
			return delegate(UIAnimation a) { log.Add(what + " " + a.type + " " + a.subject.name); };
		}

		public void TestEasingsAtTheStartHalfwayAndTheEnd()
		{
			// Start 2, change 6, duration 4: linear is a straight line, sine-in
			// is 1 - cos of a quarter turn scaled by the change.
			float halfSine = 2F + 6F * (1F - (float)Math.Sqrt(0.5));
			float[][] cases = {
				new float[] { 0F, 2F, 2F }, new float[] { 2F, 5F, halfSine }, new float[] { 4F, 8F, 8F } };
			foreach (float[] c in cases)
			{
				Check.Near(c[1], UIEasing.Linear(c[0], 2F, 6F, 4F), 1e-5F, "linear at " + c[0]);
				Check.Near(c[2], UIEasing.SineIn(c[0], 2F, 6F, 4F), 1e-5F, "sine-in at " + c[0]);
			}
		}

		public void TestDelayStartHandlerAndTheEasedPath()
		{
			GameObject o = Make("Toolkit Mover");
			o.transform.localPosition = new Vector3(1F, 0F, 0F);
			runner.Start(UIAnimation.Move, o, new Vector3(5F, 4F, 0F), UIEasing.SineIn, 1F, 0.5F, Logger("start"), Logger("done"));
			runner.Step(0.25F);
			Check.Equal(0, log.Count, "no start within the delay");
			Check.Near(new Vector3(1F, 0F, 0F), o.transform.localPosition, 1e-5F, "unmoved within the delay");
			// The value is read when the delay ends: a move meanwhile is the start.
			o.transform.localPosition = new Vector3(3F, 0F, 0F);
			runner.Step(0.25F);
			Check.Equal("start 4 Toolkit Mover", log.Count == 1 ? log[0] : "none", "started once the delay is over");
			runner.Step(0.5F);
			float s = 1F - (float)Math.Sqrt(0.5);
			Check.Near(new Vector3(3F + 2F * s, 4F * s, 0F), o.transform.localPosition, 1e-4F, "sine-in half way");
			runner.Step(0.49F);
			Check.Equal(1, log.Count, "not done before its duration");
			runner.Step(0.01F);
			Check.Equal("done 4 Toolkit Mover", log[log.Count - 1], "done at its duration");
			Check.Near(new Vector3(5F, 4F, 0F), o.transform.localPosition, 0F, "exactly at the target");
			runner.Step(1F);
			Check.Equal(2, log.Count, "nothing after the end");
			Check.Equal(0, runner.Count, "nothing runs");
		}

		public void TestCompletionOrderTypeCodesAndSubjects()
		{
			GameObject a = Make("Toolkit A");
			GameObject b = Make("Toolkit B");
			UISprite sprite = b.AddComponent(typeof(UISprite)) as UISprite;
			GameObject c = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(c);
			c.name = "Toolkit C";
			Material material = c.renderer.material;
			material.name = "Toolkit C material";
			// Started in this order; the two that end in one step report in it.
			runner.Start(UIAnimation.Scale, a, new Vector3(2F, 2F, 2F), null, 0.2F, 0F, null, Logger("done"));
			runner.Start(UIAnimation.Rotate, a, new Vector3(0F, 90F, 0F), null, 0.1F, 0F, null, Logger("done"));
			runner.Start(UIAnimation.SpriteFade, sprite, new Vector4(0F, 0F, 0F, 0F), null, 0.2F, 0F, null, Logger("done"));
			runner.Start(UIAnimation.MaterialFade, material, new Vector4(1F, 0F, 0F, 1F), null, 0.1F, 0.05F, null, Logger("done"));
			runner.Start(UIAnimation.Move, b, new Vector3(0F, 1F, 0F), null, 0F, 0F, null, Logger("done"));
			runner.Step(0.1F);
			runner.Step(0.1F);
			Check.Equal("done 11 Toolkit A|done 4 Toolkit B|done 9 Toolkit A|done 1 Toolkit B|done 2 Toolkit C material",
				String.Join("|", log.ToArray()), "completions");
			Check.Near(new Vector3(2F, 2F, 2F), a.transform.localScale, 0F, "scaled");
			Check.Near(90F, a.transform.localEulerAngles.y, 1e-3F, "turned");
			Check.Near(0F, sprite.color.a, 0F, "sprite faded");
			Check.Near(1F, material.primaryColor.r, 0F, "material faded");
		}

		public void TestReplacingAndTheSameTarget()
		{
			GameObject o = Make("Toolkit Replaced");
			runner.Start(UIAnimation.Move, o, new Vector3(10F, 0F, 0F), null, 1F, 0F, null, Logger("first"));
			runner.Step(0.5F);
			Check.Near(5F, o.transform.localPosition.x, 1e-4F, "half way");
			runner.Start(UIAnimation.Move, o, new Vector3(5F, 2F, 0F), null, 1F, 0F, null, Logger("second"));
			// Another kind on the same subject runs beside it.
			runner.Start(UIAnimation.Scale, o, new Vector3(3F, 3F, 3F), null, 1F, 0F, null, Logger("scale"));
			Check.Equal(2, runner.Count, "the move was replaced, the scale added");
			runner.Step(0.5F);
			Check.Near(new Vector3(5F, 1F, 0F), o.transform.localPosition, 1e-4F, "the new move from where the old one was");
			runner.Step(0.5F);
			Check.Equal("second 4 Toolkit Replaced|scale 9 Toolkit Replaced", String.Join("|", log.ToArray()),
				"the replaced one never reports");

			// Restarted every frame with one target: one animation, done once, on time.
			log.Clear();
			o.transform.localPosition = Vector3.zero;
			int frames = 0;
			while (log.Count == 0 && frames < 100)
			{
				runner.Start(UIAnimation.Move, o, new Vector3(0F, 3F, 0F), null, 0.3F, 0F, null, Logger("same"));
				runner.Step(1F / 60F);
				++frames;
			}
			Check.Equal(18, frames, "frames of 1/60 s to the end of 0.3 s");
			Check.Equal(1, log.Count, "one completion");
			runner.Start(UIAnimation.Move, o, new Vector3(0F, 3F, 0F), null, 0.3F, 0F, null, Logger("again"));
			Check.Equal(1, runner.Count, "after the end the same target starts anew");
		}

		public void TestADestroyedSubjectEndsSilently()
		{
			GameObject o = Make("Toolkit Doomed");
			GameObject other = Make("Toolkit Survivor");
			runner.Start(UIAnimation.Move, o, new Vector3(1F, 0F, 0F), null, 0.2F, 0F, null, Logger("doomed"));
			// A handler that destroys its own subject and the other one's.
			runner.Start(UIAnimation.Scale, other, Vector3.zero, null, 0.1F, 0F, null,
				delegate(UIAnimation a) { Object.DestroyImmediate(o); Object.DestroyImmediate(other); log.Add("destroyer"); });
			runner.Start(UIAnimation.Rotate, other, new Vector3(0F, 0F, 45F), null, 0.3F, 0F, null, Logger("rotated"));
			runner.Step(0.1F);
			runner.Step(0.1F);
			runner.Step(0.1F);
			Check.Equal("destroyer", String.Join("|", log.ToArray()), "only the handler that ran before the destruction");
			Check.Equal(0, runner.Count, "nothing left");
			Check.True(runner.Start(UIAnimation.Move, o, Vector3.one, null, 1F, 0F, null, null) == null,
				"a destroyed subject starts nothing");
		}

		public void TestSliderClampsAndReportsEveryChange()
		{
			GameObject o = Make("Toolkit Slider");
			UISlider slider = o.AddComponent(typeof(UISlider)) as UISlider;
			List<float> seen = new List<float>();
			slider.AddValueChangedDelegate(delegate(IUIObject c) { seen.Add(((UISlider)c).Value); });
			float[][] cases = { new float[] { 0.25F, 0.25F }, new float[] { 1.5F, 1F }, new float[] { 2F, 1F },
				new float[] { -0.2F, 0F }, new float[] { 0.5F, 0.5F } };
			foreach (float[] c in cases)
			{
				slider.Value = c[0];
				Check.Near(c[1], slider.Value, 0F, "set " + c[0]);
			}
			Check.Equal("0.25 1 0 0.5", Join(seen), "value-changed on each change, not for 2 after 1");
			Check.Near(-slider.width * 0.5F + 0.5F * slider.width, slider.Knob.localPosition.x, 1e-5F, "knob at the value");
			Check.True(GameObject.Find("Toolkit Slider - Knob") != null && GameObject.Find("Toolkit Slider - Track") != null,
				"the slider's two parts");
			// A copy keeps the parts it was copied with rather than growing a second pair.
			slider.Value = 0.75F;
			GameObject copy = Object.ReplicateAt(o, new Vector3(0F, 5F, 0F), Quaternion.identity) as GameObject;
			UISlider twin = copy.GetComponent(typeof(UISlider)) as UISlider;
			Check.Equal(2, copy.transform.childCount, "one knob and one track on the copy");
			Check.True(twin.Knob != null && twin.Knob.parent == copy.transform, "the copy's own knob");
			Check.Near(-twin.width * 0.5F + 0.75F * twin.width, twin.Knob.localPosition.x, 1e-5F, "the copy's knob at its value");
			Object.DestroyImmediate(copy);
		}

		public void TestToggleStatesAndButtonEnabling()
		{
			UIToggle toggle = Make("Toolkit Toggle").AddComponent(typeof(UIToggle)) as UIToggle;
			int changes = 0;
			toggle.AddValueChangedDelegate(delegate(IUIObject c) { ++changes; });
			toggle.SetState(1);
			toggle.SetState(1);
			toggle.SetState(2);
			Check.Equal(1, toggle.StateNum, "state 2 of a two-state toggle is ignored");
			Check.Equal(1, changes, "one change");
			UIButton button = Make("Toolkit Button").AddComponent(typeof(UIButton)) as UIButton;
			button.controlIsEnabled = false;
			Check.Equal(UIControlState.Disabled, button.controlState, "disabled state");
			button.controlIsEnabled = true;
			Check.Equal(UIControlState.Normal, button.controlState, "enabled again");
			button.Hide(true);
			Check.True(!button.renderer.enabled && button.IsHidden(), "hidden");
			button.Hide(false);
			Check.True(button.renderer.enabled, "shown");
		}

		// Two glyphs, a bad line and an unknown character: quads from the records.
		public void TestSpriteTextLaysOutTheGlyphRecords()
		{
			UIGlyphTable font = UIGlyphTable.Parse(
				"glyphs 20\n65 0 0 0.5 0.5 1 -2 10 -12 12\n66 0.5 0 0.25 0.5 0 -4 8 -8 9\n67 x 0 0 0 0 0 0 0 0\n");
			Check.Equal(2, font.Count, "the bad record is skipped");
			Check.Near(20F, font.lineSpacing, 0F, "line spacing");
			UISpriteText text = Make("Toolkit Text").AddComponent(typeof(UISpriteText)) as UISpriteText;
			text.m_CharacterSize = 0.5F;
			text.font = font;
			text.SetText("ABC?");
			Mesh mesh = (text.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh;
			Check.Equal(8, mesh.vertexCount, "two quads: characters the font lacks are skipped");
			// A from x 1 to 11 and y -2 to -14; B after A's advance 12: x 12 to 20, y -4 to -12; half a unit a pixel.
			Rect bounds = text.TextBounds;
			Check.Near(0.5F, bounds.xMin, 1e-5F, "left");
			Check.Near(10F, bounds.xMax, 1e-5F, "right");
			Check.Near(-7F, bounds.yMin, 1e-5F, "bottom");
			Check.Near(-1F, bounds.yMax, 1e-5F, "top");
			Vector2[] uv = mesh.uv;
			Check.Near(0.5F, uv[5].y, 1e-6F, "B's top-left corner takes the top of its atlas rectangle");
			text.m_Alignment = 1;
			text.SetText("AB\nB");
			// Lines of 21 and 9 pixels' advance centred on the origin: A starts at (1 - 10.5) / 2.
			Check.Near(-4.75F, text.TextBounds.xMin, 1e-5F, "centred lines");
			Check.Near(-(20F + 12F) * 0.5F, text.TextBounds.yMin, 1e-5F, "the second line a line spacing lower");
			text.SetColor(new Color(1F, 0F, 0F, 0.5F));
			Check.Near(0.5F, mesh.colors[3].a, 1F / 255F, "the vertices take the colour (stored in bytes)");
			text.Hide(true);
			Check.True(text.IsHidden() && !text.renderer.enabled, "hidden, renderer off");
			text.SetText(null);
			Check.Equal("", text.Text, "null is the empty text");
			Check.Equal(0, mesh.vertexCount, "no quads");
		}

		// A camera far from the scene's, drawing only the test's controls.
		UIFedPointers Pointers()
		{
			GameObject holder = Make("Toolkit Camera");
			holder.transform.position = new Vector3(1000F, 0F, -10F);
			testCamera = holder.AddComponent(typeof(Camera)) as Camera;
			UIManager.AddCamera(testCamera, -1);
			UIFedPointers fed = new UIFedPointers();
			UIManager.PointerSource = fed;
			return fed;
		}

		Vector2 ScreenOf(Vector3 world)
		{
			Vector3 p = testCamera.WorldToScreenPoint(world);
			return new Vector2(p.x, p.y);
		}

		public IEnumerator TestPressMoveAndTapFromFedPointers()
		{
			UIFedPointers fed = Pointers();
			GameObject o = Make("Toolkit Tapped");
			o.transform.position = new Vector3(1000F, 0F, 0F);
			UIButton button = o.AddComponent(typeof(UIButton)) as UIButton;
			button.AddInputDelegate(delegate(UIPointer p) { log.Add(p.evt + " " + p.hitInfo.transform.name); });
			Vector2 centre = ScreenOf(o.transform.position);
			Vector2 inside = ScreenOf(o.transform.position + new Vector3(0.2F, 0.1F, 0F));
			Vector2 outside = ScreenOf(o.transform.position + new Vector3(3F, 0F, 0F));
			fed.Feed(new UITouch(0, centre));
			fed.Feed(new UITouch(0, centre));
			fed.Feed(new UITouch(0, inside));
			fed.FeedNone();
			while (fed.Queued > 0) yield return null;
			yield return null;
			Check.Equal("1 Toolkit Tapped|7 Toolkit Tapped|3 Toolkit Tapped", String.Join("|", log.ToArray()),
				"press, a move over it, the tap");

			log.Clear();
			fed.Feed(new UITouch(1, inside));
			fed.Feed(new UITouch(1, outside));
			fed.FeedNone();
			// A press off the control reaches nothing, nor does its release over it.
			fed.Feed(new UITouch(2, outside));
			fed.Feed(new UITouch(2, centre));
			fed.FeedNone();
			while (fed.Queued > 0) yield return null;
			yield return null;
			Check.Equal("1 Toolkit Tapped", String.Join("|", log.ToArray()), "a release off the control gives no tap");
			Check.Equal(UIControlState.Normal, button.controlState, "back to normal");

			log.Clear();
			button.controlIsEnabled = false;
			fed.Feed(new UITouch(3, centre));
			fed.FeedNone();
			while (fed.Queued > 0) yield return null;
			yield return null;
			Check.Equal(0, log.Count, "a disabled button takes no input");
		}

		public IEnumerator TestSliderFollowsTheDraggedPointer()
		{
			UIFedPointers fed = Pointers();
			GameObject o = Make("Toolkit Dragged");
			o.transform.position = new Vector3(1000F, -2F, 0F);
			UISlider slider = o.AddComponent(typeof(UISlider)) as UISlider;
			List<string> seen = new List<string>();
			slider.AddInputDelegate(delegate(UIPointer p) { seen.Add(p.evt + " " + slider.Value.ToString("0.00") + " " + p.hitInfo.transform.parent.name); });
			Vector3 at = o.transform.position;
			fed.Feed(new UITouch(0, ScreenOf(at + new Vector3(-0.4F, 0F, 0F))));
			fed.Feed(new UITouch(0, ScreenOf(at + new Vector3(-0.2F, 0F, 0F))));
			fed.FeedNone();
			while (fed.Queued > 0) yield return null;
			yield return null;
			Check.Equal("1 0.10 Toolkit Dragged|7 0.30 Toolkit Dragged|3 0.30 Toolkit Dragged", String.Join("|", seen.ToArray()),
				"value from the pointer before the delegates, parts' parent is the slider");
		}

		static string Join(List<float> values)
		{
			string[] s = new string[values.Count];
			for (int i = 0; i < s.Length; ++i) s[i] = values[i].ToString(System.Globalization.CultureInfo.InvariantCulture);
			return String.Join(" ", s);
		}
	}
}
