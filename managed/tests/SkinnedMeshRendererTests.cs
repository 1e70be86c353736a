using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class SkinnedMeshRendererTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly GameObject owner = new GameObject("skin owner");
		readonly GameObject bone = new GameObject("bone");
		readonly SkinnedMeshRenderer skin;

		public SkinnedMeshRendererTests()
		{
			made.Add(owner);
			made.Add(bone);
			skin = owner.AddComponent(typeof(SkinnedMeshRenderer)) as SkinnedMeshRenderer;
		}

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		// A triangle bound wholly to bone 0 with the identity bind pose.
		Mesh NewTriangle()
		{
			Mesh mesh = new Mesh();
			made.Add(mesh);
			mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
			mesh.triangles = new int[] { 0, 1, 2 };
			BoneWeight weight = new BoneWeight();
			weight.weight0 = 1;
			mesh.boneWeights = new BoneWeight[] { weight, weight, weight };
			mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity };
			mesh.RecalculateBounds();
			return mesh;
		}

		public void TestTheBoundsFollowTheBoneTheMeshIsSetWith()
		{
			Check.True(skin != null, "AddComponent made a skinned mesh renderer");
			bone.transform.position = new Vector3(5, 0, 0);
			skin.bones = new Transform[] { bone.transform };
			Mesh mesh = NewTriangle();
			skin.sharedMesh = mesh;
			Check.Same(mesh, skin.sharedMesh, "sharedMesh is the mesh itself");
			Check.Near(new Vector3(5.5F, 0.5F, 0), skin.bounds.center, 1e-4F, "the skinned triangle's centre");
			Check.Near(new Vector3(0.5F, 0.5F, 0), skin.bounds.extent, 1e-4F, "its extents");
		}

		public void TestNullBonesAndANullMeshAreAccepted()
		{
			skin.sharedMesh = NewTriangle();
			skin.bones = new Transform[] { null };
			skin.bones = null;
			skin.sharedMesh = null;
			Check.True(skin.sharedMesh == null, "the mesh is cleared");
		}

		public void TestADestroyedRendererRaisesNullReference()
		{
			SkinnedMeshRenderer gone = skin;
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => gone.sharedMesh.GetHashCode(), "sharedMesh getter");
			Check.Throws<NullReferenceException>(() => gone.sharedMesh = null, "sharedMesh setter");
			Check.Throws<NullReferenceException>(() => gone.bones = new Transform[0], "bones setter");
		}
	}
}
