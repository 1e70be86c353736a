using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class TimeTests : IDisposable
	{
		public void Dispose()
		{
			Time.timeScale = 1.0f;
		}

		public void TestTimeScalesFrom100OnAndNegativeOnesAreRefused()
		{
			Time.timeScale = 2.5f;
			Check.Equal(2.5f, Time.timeScale, "2.5 stored");
			Time.timeScale = 99.5f;
			Check.Equal(99.5f, Time.timeScale, "99.5 stored");
			foreach (float refused in new float[] { 100.0f, 1e9f, float.PositiveInfinity, -0.5f, float.NegativeInfinity, float.NaN })
			{
				Time.timeScale = refused;
				Check.Equal(99.5f, Time.timeScale, "after " + refused);
			}
		}

		public IEnumerator TestScaleZeroStopsGameTimeButNotRealTime()
		{
			Time.timeScale = 0.0f;
			Check.Equal(0.0f, Time.timeScale, "0 stored");
			yield return null;
			float stopped = Time.time;
			float level = Time.timeSinceLevelLoad;
			int frame = Time.frameCount;
			yield return null;
			yield return null;
			Check.Equal(stopped, Time.time, "time");
			Check.Equal(level, Time.timeSinceLevelLoad, "time since level load");
			Check.Equal(0.0f, Time.deltaTime, "delta time");
			Check.Equal(frame + 2, Time.frameCount, "frames go on");
			Time.timeScale = 1.0f;
			yield return null;
			yield return null;
			Check.True(Time.time > stopped, "time runs again");
		}

		public IEnumerator TestRealTimeAdvancesWithTheSimulatedClock()
		{
			float before = Time.realtimeSinceStartup;
			yield return null;
			Check.Near(before + 1.0f / 30, Time.realtimeSinceStartup, 1e-3f, "one frame of real time");
			Check.True(Time.timeSinceLevelLoad <= Time.time + 1e-4f, "the level was loaded at start-up");
		}
	}
}
