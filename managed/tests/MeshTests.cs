using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class MeshTests : IDisposable
	{
		readonly Mesh mesh = new Mesh();
		readonly List<string> errors = new List<string>();

		public MeshTests()
		{
			Application.SetLogHandler(OnLog);
		}

		void OnLog(string message, string stackTrace, LogType type)
		{
			if (type == LogType.Error) errors.Add(message);
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			Object.DestroyImmediate(mesh);
		}

		void MakeQuad()
		{
			mesh.vertices = new Vector3[] {
				new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0) };
			mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
		}

		public void TestAMeshBuiltFromScriptReadsBack()
		{
			MakeQuad();
			Check.Equal(4, mesh.vertexCount, "vertexCount");
			Check.Equal(1, mesh.subMeshCount, "subMeshCount");
			Check.Equal("0 1 2 0 2 3", String.Join(" ", Array.ConvertAll(mesh.triangles, i => i.ToString())), "triangles");
			Check.Near(new Vector3(1, 1, 0), mesh.vertices[2], 0F, "a vertex");
			mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
			Check.Equal(new Vector2(1, 1), mesh.uv[2], "uv");
			mesh.secondUv = mesh.uv;
			Check.Equal(4, mesh.uv2.Length, "secondUv is uv2");
			mesh.colors = new Color[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1), new Color(1, 1, 1, 0) };
			Check.Equal(new Color(0, 0, 1, 1), mesh.colors[2], "colours through 8 bits per component");
			mesh.RecalculateNormals();
			Check.Near(new Vector3(0, 0, 1), mesh.normals[0], 1e-5f, "recalculated normal: (v1 - v0) x (v2 - v0)");
			mesh.RecalculateBounds();
			Check.Near(new Vector3(0.5F, 0.5F, 0), mesh.bounds.center, 1e-6f, "bounds centre");
			Check.Near(new Vector3(0.5F, 0.5F, 0), mesh.bounds.extent, 1e-6f, "bounds extent");
			mesh.bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
			Check.Near(new Vector3(1, 2, 3), mesh.bounds.center, 0F, "bounds as set");
			mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
			Check.Equal(2, mesh.bindposes.Length, "bind poses as many as stored");
			Check.True(errors.Count == 0, "no errors: " + String.Join("; ", errors.ToArray()));
		}

		public void TestMissingChannelsGiveEmptyArrays()
		{
			MakeQuad();
			Check.Equal(0, mesh.normals.Length, "normals");
			Check.Equal(0, mesh.tangents.Length, "tangents");
			Check.Equal(0, mesh.uv.Length, "uv");
			Check.Equal(0, mesh.uv2.Length, "uv2");
			Check.Equal(0, mesh.colors.Length, "colors");
			Check.Equal(0, mesh.boneWeights.Length, "boneWeights");
			Check.Equal(0, mesh.bindposes.Length, "bindposes");
		}

		public void TestNullSettersRaiseOrRemoveTheChannel()
		{
			MakeQuad();
			mesh.RecalculateNormals();
			mesh.normals = null;
			Check.Equal(0, mesh.normals.Length, "null normals remove them");
			mesh.uv = new Vector2[4];
			mesh.uv = null;
			Check.Equal(0, mesh.uv.Length, "null uv remove them");
			mesh.colors = null;
			mesh.boneWeights = null;
			mesh.bindposes = null;
			Check.Throws<NullReferenceException>(() => mesh.vertices = null, "", "null vertices");
			Check.Throws<NullReferenceException>(() => mesh.tangents = null, "", "null tangents");
			Check.Equal(4, mesh.vertexCount, "the vertices stay");
		}

		public void TestArraysOfTheWrongLengthAreRefusedWithAnError()
		{
			MakeQuad();
			mesh.normals = new Vector3[3];
			mesh.uv = new Vector2[5];
			mesh.colors = new Color[1];
			mesh.tangents = new Vector4[100];
			mesh.boneWeights = new BoneWeight[2];
			Check.Equal(5, errors.Count, "one error per refused array: " + String.Join("; ", errors.ToArray()));
			Check.Equal(0, mesh.normals.Length + mesh.uv.Length + mesh.colors.Length + mesh.tangents.Length +
				mesh.boneWeights.Length, "nothing stored");
			errors.Clear();
			mesh.triangles = new int[] { 0, 1, 7 };
			mesh.SetTriangles(new int[] { 0, 1 }, 0);
			mesh.SetTriangles(new int[] { 0, 1, 2 }, -1);
			mesh.GetTriangles(5);
			mesh.subMeshCount = -1;
			Check.Equal(5, errors.Count, "bad indices, counts and submeshes: " + String.Join("; ", errors.ToArray()));
			Check.Equal(1, mesh.subMeshCount, "a negative submesh count changes nothing");
			mesh.vertices = new Vector3[1];
			Check.Equal(6, errors.Count, "too few vertices for the triangles");
			Check.Equal(4, mesh.vertexCount, "the vertices stay");
		}

		public void TestSubmeshesStripsAndCombining()
		{
			MakeQuad();
			mesh.subMeshCount = 2;
			mesh.SetTriangles(new int[] { 0, 2, 3 }, 1);
			Check.Equal(3, mesh.GetTriangles(1).Length, "second submesh");
			Check.Equal(9, mesh.triangles.Length, "all submeshes");
			mesh.SetTriangleStrip(new int[] { 0, 1, 3, 2 }, 0);
			Check.Equal(4, mesh.GetTriangleStrip(0).Length, "the strip as set");
			Check.Equal(0, mesh.GetTriangleStrip(1).Length, "a list submesh has no strip");
			mesh.SetTrianglesDontRebuildCollisionTriangles(new int[] { 1, 2, 3 }, false, 1);
			Check.Equal("1 2 3", String.Join(" ", Array.ConvertAll(mesh.GetTriangles(1), i => i.ToString())), "set without collision");

			Mesh combined = new Mesh();
			try
			{
				CombineInstance a = new CombineInstance();
				a.mesh = mesh;
				a.subMeshIndex = 1;
				a.transform = Matrix4x4.identity;
				CombineInstance b = a;
				Matrix4x4 moved = Matrix4x4.identity;
				moved.m03 = 10;
				b.transform = moved;
				combined.CombineMeshes(new CombineInstance[] { a, b });
				Check.Equal(8, combined.vertexCount, "both copies of the vertices");
				Check.Equal("1 2 3 5 6 7", String.Join(" ", Array.ConvertAll(combined.triangles, i => i.ToString())),
					"the chosen submesh of each, merged into one list");
				Check.Near(10F + 1F, combined.vertices[5].x, 1e-6f, "the second copy moved");
				Check.Near(1F, combined.vertices[1].x, 0F, "the first copy stays");
				combined.Clear();
				Check.Equal(0, combined.vertexCount, "Clear");
			}
			finally
			{
				Object.DestroyImmediate(combined);
			}
		}
	}
}
