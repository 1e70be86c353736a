using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Stores nothing of its own.
	[Serializable]
	public class EmptyRecord
	{
	}

	[Serializable]
	public class FlagRecord
	{
		public bool flag;
	}

	// The empty records last: no stored bytes follow them.
	public class RecordHolder : MonoBehaviour
	{
		public FlagRecord[] flags;
		public EmptyRecord[] empty;
	}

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

		// Elements that store nothing, or a single byte, survive a clone (a
		// write and a read) one for one.
		public void TestArraysOfRecordsThatStoreLittleOrNothingCloneWhole()
		{
			GameObject original = new GameObject("record holder");
			GameObject copy = null;
			try
			{
				RecordHolder holder = (RecordHolder)original.AddComponent(typeof(RecordHolder));
				holder.empty = new EmptyRecord[100];
				holder.flags = new FlagRecord[100];
				for (int i = 0; i < 100; ++i)
				{
					holder.empty[i] = new EmptyRecord();
					holder.flags[i] = new FlagRecord();
					holder.flags[i].flag = i % 3 == 0;
				}
				copy = (GameObject)Object.Replicate(original);
				RecordHolder cloned = (RecordHolder)copy.GetComponent(typeof(RecordHolder));
				Check.Equal(100, cloned.empty.Length, "empty records");
				Check.Equal(100, cloned.flags.Length, "one-byte records");
				for (int i = 0; i < 100; ++i) Check.Equal(i % 3 == 0, cloned.flags[i].flag, "flag " + i);
			}
			finally
			{
				Object.DestroyImmediate(original);
				if (copy != null) Object.DestroyImmediate(copy);
			}
		}
	}
}
