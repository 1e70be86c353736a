using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class MeshFilterTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly GameObject owner = new GameObject("filter owner");
		readonly MeshFilter filter;

		public MeshFilterTests()
		{
			made.Add(owner);
			filter = owner.AddComponent(typeof(MeshFilter)) as MeshFilter;
		}

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		Mesh NewQuad(string name)
		{
			Mesh mesh = new Mesh();
			mesh.name = name;
			mesh.vertices = new Vector3[] {
				new Vector3(0, 0, 0), new Vector3(2, 0, 0), new Vector3(2, 2, 0), new Vector3(0, 2, 0) };
			mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
			mesh.RecalculateBounds();
			made.Add(mesh);
			return mesh;
		}

		public void TestSharedMeshIsTheReferenceAndMeshACopyMadeOnFirstAccess()
		{
			Check.True(filter != null, "AddComponent made a filter");
			Mesh shared = NewQuad("Quad");
			filter.sharedMesh = shared;
			Check.Same(shared, filter.sharedMesh, "sharedMesh stores the mesh itself");

			Mesh copy = filter.mesh;
			made.Add(copy);
			Check.True(copy != null && copy != shared, "mesh is a copy");
			Check.Equal("Quad Instance", copy.name, "the copy's name");
			Check.Equal(4, copy.vertexCount, "the copy's vertices");
			Check.Equal("0 1 2 0 2 3", String.Join(" ", Array.ConvertAll(copy.triangles, i => i.ToString())), "its triangles");
			Check.Same(copy, filter.sharedMesh, "the copy becomes the shared mesh");
			Check.Same(copy, filter.mesh, "a second read gives the same copy");
			copy.vertices = new Vector3[] { Vector3.zero, Vector3.zero, Vector3.zero, Vector3.zero };
			Check.Near(new Vector3(2, 2, 0), shared.vertices[2], 0F, "changing the copy leaves the shared mesh");

			filter.sharedMesh = shared;
			Mesh second = filter.mesh;
			made.Add(second);
			Check.True(second != copy && second != shared, "a shared mesh set again is copied again");
		}

		public void TestMeshOfAnEmptyFilterIsANewMeshNamedAfterItsGameObject()
		{
			Check.True(filter.sharedMesh == null, "a new filter has no mesh");
			Mesh mesh = filter.mesh;
			made.Add(mesh);
			Check.True(mesh != null, "a new mesh");
			Check.Equal("filter owner", mesh.name, "named after the game object");
			Check.Equal(0, mesh.vertexCount, "empty");
			Check.Same(mesh, filter.sharedMesh, "and stored");
			filter.sharedMesh = null;
			Check.True(filter.sharedMesh == null, "null empties the filter");
		}

		public void TestTheRendererOfTheGameObjectTakesTheFiltersMesh()
		{
			Renderer renderer = owner.AddComponent("MeshRenderer") as Renderer;
			Check.Near(Vector3.zero, renderer.bounds.extent, 0F, "no mesh yet");
			filter.sharedMesh = NewQuad("Bounds Quad");
			owner.transform.position = new Vector3(0, 0, 10);
			Check.Near(new Vector3(1, 1, 10), renderer.bounds.center, 1e-5f, "the renderer's bounds are the mesh's");
			Check.Near(new Vector3(1, 1, 0), renderer.bounds.extent, 1e-5f, "the renderer's extent is the mesh's");
			Mesh copy = filter.mesh;
			made.Add(copy);
			copy.vertices = new Vector3[] {
				new Vector3(0, 0, 0), new Vector3(4, 0, 0), new Vector3(4, 4, 0), new Vector3(0, 4, 0) };
			copy.RecalculateBounds();
			Check.Near(new Vector3(2, 2, 0), renderer.bounds.extent, 1e-5f, "the renderer follows the copy");
		}

		public void TestADestroyedFilterRaisesNullReference()
		{
			MeshFilter gone = filter;
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => { Mesh m = gone.mesh; m = null; }, "mesh");
			Check.Throws<NullReferenceException>(() => { Mesh m = gone.sharedMesh; m = null; }, "sharedMesh");
			Check.Throws<NullReferenceException>(() => gone.sharedMesh = null, "setting sharedMesh");
		}
	}
}
