using KorvoEngine;
using KorvoToolkit;

namespace KorvoBench
{
	// The toolkit's animation step as the popups drive it: every animation
	// restarted once a frame with its own target (the running one goes on),
	// then one step; and, for reference, the same objects' positions written
	// plainly once a frame.
	public static class ToolkitBench
	{
		static GameObject[] s_Objects;
		static Vector3[] s_Targets;
		static UIAnimationRunner s_Runner;

		public static int Setup(int count)
		{
			s_Objects = new GameObject[count];
			s_Targets = new Vector3[count];
			for (int i = 0; i < count; ++i)
			{
				s_Objects[i] = new GameObject("Bench " + i);
				s_Targets[i] = new Vector3(i * 0.01F, 1F, -i * 0.02F);
			}
			s_Runner = new UIAnimationRunner();
			return count;
		}

		public static int AnimateFrames(int frames)
		{
			for (int f = 0; f < frames; ++f)
			{
				for (int i = 0; i < s_Objects.Length; ++i)
					s_Runner.Start(UIAnimation.Move, s_Objects[i], s_Targets[i], UIEasing.Linear, 0.5F, 0F, null, null);
				s_Runner.Step(1F / 60F);
			}
			return s_Runner.Count;
		}

		public static int WriteFrames(int frames)
		{
			for (int f = 0; f < frames; ++f)
			{
				float t = f * 0.001F;
				for (int i = 0; i < s_Objects.Length; ++i) s_Objects[i].transform.localPosition = s_Targets[i] * t;
			}
			return s_Objects.Length;
		}
	}
}
