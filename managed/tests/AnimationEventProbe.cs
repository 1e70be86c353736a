using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The "Animation Probe" fixture's script: records the animation events it
	// receives, one entry per call ("OnInt:7"), holds a stored curve and
	// a float field that a clip animates.
	public class AnimationEventProbe : MonoBehaviour
	{
		public AnimationCurve stored;
		public float level;
		public List<string> calls = new List<string>();

		public void OnNothing() { calls.Add("OnNothing"); }
		public void OnInt(int value) { calls.Add("OnInt:" + value); }
		public void OnFloat(float value) { calls.Add("OnFloat:" + value); }
		public void OnString(string value) { calls.Add("OnString:" + value); }
		public void OnEnum(WrapMode value) { calls.Add("OnEnum:" + value); }
		public void OnObject(Object value) { calls.Add("OnObject:" + (value == null ? "null" : value.name)); }
		public void OnEvent(AnimationEvent value) { calls.Add("OnEvent:" + (value != null)); }
		public void OnDouble(double value) { calls.Add("OnDouble:" + value); }
	}
}
