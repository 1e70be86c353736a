using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class AnimationTests : IDisposable
	{
		GameObject holder;

		public void Dispose()
		{
			Application.SetLogHandler(null);
			if (holder != null) Object.DestroyImmediate(holder);
			holder = null;
		}

		public void TestWrapModesReadBackAsTheCurveKeepsThem()
		{
			AnimationCurve curve = new AnimationCurve();
			Check.Equal(WrapMode.ClampForever, curve.preWrapMode, "a new curve clamps before");
			Check.Equal(WrapMode.ClampForever, curve.postWrapMode, "a new curve clamps after");
			WrapMode[] given = { WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.Once, WrapMode.Default };
			WrapMode[] read = { WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.ClampForever, WrapMode.ClampForever };
			for (int i = 0; i < given.Length; ++i)
			{
				curve.preWrapMode = given[i];
				curve.postWrapMode = given[i];
				Check.Equal(read[i], curve.preWrapMode, "pre after " + given[i]);
				Check.Equal(read[i], curve.postWrapMode, "post after " + given[i]);
			}
		}

		public void TestAnEmptyCurveHasNoKeysAndRefusesIndexes()
		{
			AnimationCurve curve = new AnimationCurve();
			Check.Equal(0, curve.keys.Length, "no keys");
			Check.Equal(0, curve.length, "length");
			Check.Equal(0.0f, curve.Evaluate(3.0f), "an empty curve evaluates to 0");
			Check.Throws<IndexOutOfRangeException>(delegate { Keyframe k = curve[0]; }, "curve[0]");
			curve.AddKey(new Keyframe(1.0f, 2.0f, 0.0f, 0.0f));
			Check.Throws<IndexOutOfRangeException>(delegate { curve.RemoveKey(1); }, "RemoveKey(1)");
			Check.Throws<IndexOutOfRangeException>(delegate { curve.MoveKey(-1, new Keyframe(0, 0, 0, 0)); }, "MoveKey(-1)");
			Check.Equal(1, curve.length, "the refused calls change nothing");
		}

		public void TestALinearRampWithEqualTimesIsStillBuilt()
		{
			AnimationCurve ramp = AnimationCurve.LinearRamp(1.0f, 2.0f, 1.0f, 5.0f);
			Check.Equal(2, ramp.length, "two keys");
			Check.True(float.IsPositiveInfinity(ramp[0].outSlope), "the slope divides by zero");
			Check.Equal(0.0f, ramp[1].outSlope, "the end key's out slope");
			Check.Equal(2.0f, ramp.Evaluate(0.0f), "before the keys");
			Check.Equal(5.0f, ramp.Evaluate(2.0f), "after the keys");
			AnimationCurve straight = AnimationCurve.LinearRamp(0.0f, 0.0f, 2.0f, 4.0f);
			Check.Near(2.0f, straight.Evaluate(1.0f), 1e-6f, "half way");
		}

		public void TestAnAnimationWithoutStatesRefusesTheEnumeratorsCurrent()
		{
			holder = new GameObject("Empty Animation");
			Animation animation = holder.AddComponent(typeof(Animation)) as Animation;
			IEnumerator states = animation.GetEnumerator();
			Check.Throws<KorvoException>(delegate { object o = states.Current; }, "Animation State out of bounds!",
				"Current before MoveNext");
			Check.True(!states.MoveNext(), "no states");
		}

		public void TestEachStateHasOneWrapper()
		{
			Animation animation = GameObject.Find("Animation Probe").animation;
			Check.True(animation != null, "the probe has its animation");
			List<AnimationState> first = new List<AnimationState>();
			foreach (AnimationState state in animation) first.Add(state);
			Check.Equal(2, first.Count, "one state per clip");
			int i = 0;
			foreach (AnimationState state in animation) Check.Same(first[i++], state, "state " + (i - 1));
			Check.True(first[0] != first[1], "two states, two wrappers");
		}

		public void TestACurveFieldIsReadFromTheBundle()
		{
			AnimationEventProbe probe = GameObject.Find("Animation Probe").GetComponent(typeof(AnimationEventProbe))
				as AnimationEventProbe;
			Check.True(probe.stored != null, "the curve is there");
			Check.Equal(3, probe.stored.length, "its keys");
			Check.Equal(WrapMode.Loop, probe.stored.postWrapMode, "its post wrap mode");
			Check.Near(0.5f, probe.stored.Evaluate(0.5f), 1e-6f, "linear from 0 to 1");
			Check.Near(1.0f, probe.stored.Evaluate(1.0f), 1e-6f, "the middle key");
		}

		public IEnumerator TestAScriptFloatFieldIsAnimated()
		{
			GameObject gameObject = GameObject.Find("Animation Probe");
			AnimationEventProbe probe = gameObject.GetComponent(typeof(AnimationEventProbe)) as AnimationEventProbe;
			probe.level = 0.0f;
			Check.True(gameObject.animation.Play("Probe Idle"), "played");
			yield return null;
			yield return null;
			Check.Equal(3.25f, probe.level, "written into the script's field");
		}

		public IEnumerator TestEventsCallHandlersOfTheSupportedSignatures()
		{
			GameObject gameObject = GameObject.Find("Animation Probe");
			AnimationEventProbe probe = gameObject.GetComponent(typeof(AnimationEventProbe)) as AnimationEventProbe;
			List<string> errors = new List<string>();
			Application.SetLogHandler(delegate(string text, string stack, LogType type)
			{
				if (text.StartsWith("Failed to call AnimationEvent")) errors.Add(text);
			});
			probe.calls.Clear();
			Check.True(gameObject.animation.Play("Probe Events"), "played");
			yield return new WaitForSeconds(1.5f);
			Application.SetLogHandler(null);
			Check.Equal("OnNothing,OnInt:7,OnFloat:2.5,OnString:hello,OnEnum:Loop,OnObject:Probe Events,OnEvent:True",
				string.Join(",", probe.calls.ToArray()), "the calls in time order");
			Check.Equal(1, errors.Count, "one refused handler");
			Check.Equal("Failed to call AnimationEvent OnDouble of class AnimationEventProbe.\nThe function must have " +
				"either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and " +
				"AnimationEvent.", errors.Count > 0 ? errors[0] : "", "the error text");
		}
	}
}
