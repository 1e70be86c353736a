using KorvoEngine;

namespace KorvoApiTests
{
	// The managed half of the Vector3 benchmark; the native half runs the
	// same loop over the engine's Vector3f.
	public static class BenchLoops
	{
		public static float AddDotNormalise(int count)
		{
			Vector3 v = new Vector3(0.5F, 0.25F, 0.125F);
			Vector3 step = new Vector3(0.001F, -0.002F, 0.003F);
			float sum = 0F;
			for (int i = 0; i < count; ++i)
			{
				v = v + step;
				sum += Vector3.DotProduct(v, step);
				v = Vector3.UnitVector(v);
			}
			return sum + v.x;
		}
	}
}
