using KorvoEngine;

namespace KorvoEngineTests
{
	// The audio levels bundle's probe (Tests/Audio/levels-bundle.json), run
	// with --fixed-fps 50 --audio-out: it plays a 2D tone on the left at once
	// and one on the right with a delay in the same frame, then a 3D tone in
	// front of the listener at distances 1, 2, 4, 8 and 0 for Span frames
	// each, then a click through a reverb filter. It logs the frame of every
	// step as "Audio levels: <step> at frame <n>" so that the check can find
	// each span in the output file; the check measures the file with sox.
	public class AudioLevelsProbe : MonoBehaviour
	{
		public const int Span = 25;
		public const ulong Delay = 1000;
		static readonly float[] kDistances = {1F, 2F, 4F, 8F, 0F};

		AudioSource left, right, tone, click;
		int frames;

		void Start()
		{
			left = GameObject.Find("Left Tone").audio;
			right = GameObject.Find("Right Tone").audio;
			tone = GameObject.Find("3D Tone").audio;
			click = GameObject.Find("Click").audio;
		}

		void Mark(string step)
		{
			Debug.ReportInfo("Audio levels: " + step + " at frame " + Time.frameCount);
		}

		void Update()
		{
			int f = frames++;
			const int first = 5, spans = 20;
			if (f == first)
			{
				left.Play();
				right.Play(Delay);
				Mark("onset");
			}
			else if (f == spans)
			{
				left.Stop();
				right.Stop();
				tone.Play();
			}
			int span = (f - spans) / Span;
			if (f >= spans && (f - spans) % Span == 0 && span < kDistances.Length)
			{
				tone.transform.position = new Vector3(0F, 0F, kDistances[span]);
				Mark("distance " + kDistances[span]);
			}
			if (f == spans + Span * kDistances.Length)
			{
				tone.Stop();
				click.Play();
				Mark("click");
			}
			if (f == spans + Span * (kDistances.Length + 1)) Mark("end");
		}
	}
}
