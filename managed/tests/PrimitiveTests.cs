using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class PrimitiveTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		struct Kind
		{
			public PrimitiveType type;
			public string name, mesh;
			public Vector3 extent;
		}

		public void TestEachShapeComesWithItsMeshFilterAndRenderer()
		{
			Kind[] kinds = {
				new Kind { type = PrimitiveType.Sphere, name = "Sphere", mesh = "New-Sphere.fbx", extent = new Vector3(0.5F, 0.5F, 0.5F) },
				new Kind { type = PrimitiveType.Capsule, name = "Capsule", mesh = "New-Capsule.fbx", extent = new Vector3(0.5F, 1F, 0.5F) },
				new Kind { type = PrimitiveType.Cylinder, name = "Cylinder", mesh = "New-Cylinder.fbx", extent = new Vector3(0.5F, 1F, 0.5F) },
				new Kind { type = PrimitiveType.Cube, name = "Cube", mesh = "Cube.fbx", extent = new Vector3(0.5F, 0.5F, 0.5F) },
				new Kind { type = PrimitiveType.Plane, name = "Plane", mesh = "New-Plane.fbx", extent = new Vector3(5F, 0F, 5F) },
			};
			foreach (Kind k in kinds)
			{
				GameObject primitive = GameObject.CreatePrimitive(k.type);
				made.Add(primitive);
				Check.True(primitive != null, k.name + " is made");
				Check.Equal(k.name, primitive.name, k.name + "'s name");
				Check.True(primitive.active, k.name + " is active");
				Component[] components = primitive.GetComponents(typeof(Component));
				Check.True(components.Length >= 3, k.name + " has a transform, a filter and a renderer");
				Check.Same(primitive.transform, components[0], k.name + ": the transform first");
				MeshFilter filter = components[1] as MeshFilter;
				Check.True(filter != null, k.name + ": the mesh filter next");
				Renderer renderer = components[components.Length - 1] as Renderer;
				Check.True(renderer != null, k.name + ": the renderer last");
				Check.Same(renderer, primitive.renderer, k.name + ": GameObject.renderer");
				Check.Same(renderer, primitive.GetComponent("MeshRenderer"), k.name + ": a MeshRenderer");
				Check.Same(renderer, filter.renderer, k.name + ": Component.renderer");
				Check.Equal(k.mesh, filter.sharedMesh.name, k.name + "'s built-in mesh");
				Material[] materials = renderer.sharedMaterials;
				Check.Equal(1, materials.Length, k.name + ": one material");
				Check.Equal("Default-Diffuse", materials[0].name, k.name + ": the default material");
				Check.Near(Vector3.zero, renderer.bounds.center, 1e-5f, k.name + " at the origin");
				Check.Near(k.extent, renderer.bounds.extent, 1e-5f, k.name + "'s size");
			}
			Check.Same(((GameObject)made[0]).renderer.sharedMaterial, ((GameObject)made[4]).renderer.sharedMaterial,
				"all share the one default material");
		}

		public void TestATypeOutsideTheShapesMakesNothing()
		{
			int before = Object.FindObjectsOfType(typeof(GameObject)).Length;
			foreach (int type in new int[] { -1, 5, int.MaxValue })
				Check.True(GameObject.CreatePrimitive((PrimitiveType)type) == null, "type " + type + " gives null");
			Check.Equal(before, Object.FindObjectsOfType(typeof(GameObject)).Length, "and no game object is made");
		}
	}
}
