using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class LightTests : IDisposable
	{
		GameObject holder;

		public void Dispose()
		{
			if (holder != null) Object.DestroyImmediate(holder);
			holder = null;
		}

		public void TestARangeOfZeroOrLessOrNaNIsStoredAsZero()
		{
			holder = new GameObject("Range Light");
			Light light = holder.AddComponent(typeof(Light)) as Light;
			Check.True(light != null, "a light is added");
			light.range = 7.5f;
			Check.Equal(7.5f, light.range, "a positive range is stored");
			foreach (float given in new float[] { -3.0f, 0.0f, float.NaN, float.NegativeInfinity })
			{
				light.range = 7.5f;
				light.range = given;
				Check.Equal(0.0f, light.range, "after " + given);
			}
		}

		public void TestADestroyedLightRaises()
		{
			holder = new GameObject("Gone Light");
			Light light = holder.AddComponent(typeof(Light)) as Light;
			Object.DestroyImmediate(light);
			bool raised = false;
			try { light.range = 1.0f; } catch (NullReferenceException) { raised = true; }
			Check.True(raised, "setting the range of a destroyed light raises");
		}
	}
}
