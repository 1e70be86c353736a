using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Sizes a script gives are bounded before the engine allocates for them.
	public class ScriptBoundaryTests
	{
		public void TestAHugeSubmeshCountIsRefusedAndLeavesTheMeshAsItWas()
		{
			Mesh mesh = new Mesh();
			try
			{
				mesh.subMeshCount = 3;
				Check.Equal(3, mesh.subMeshCount, "a count in range");
				foreach (int count in new[] { int.MaxValue, 65537, -1 })
				{
					mesh.subMeshCount = count;
					Check.Equal(3, mesh.subMeshCount, "after asking for " + count);
				}
				mesh.subMeshCount = 65536;
				Check.Equal(65536, mesh.subMeshCount, "the largest count");
			}
			finally
			{
				Object.DestroyImmediate(mesh);
			}
		}
	}
}
