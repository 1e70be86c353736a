using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class ProjectorTests : IDisposable
	{
		const string ShadowShader =
			"Shader \"Tests/Shadow\" {\n" +
			"  SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Blend DstColor Zero Color (0.5, 0.5, 0.5, 1) } }\n" +
			"}\n";

		GameObject holder;
		Material shadow;

		public void Dispose()
		{
			if (holder != null) Object.DestroyImmediate(holder);
			holder = null;
			if (shadow != null)
			{
				Shader shader = shadow.shader;
				Object.DestroyImmediate(shadow);
				if (shader != null) Object.DestroyImmediate(shader);
			}
			shadow = null;
		}

		Projector MakeProjector(string name)
		{
			holder = new GameObject(name);
			Projector projector = holder.AddComponent(typeof(Projector)) as Projector;
			Check.True(projector != null, "a projector is added");
			return projector;
		}

		public void TestTheMaterialIsStoredAndReadBackAndNullClearsIt()
		{
			Projector projector = MakeProjector("Material Projector");
			Check.True(projector.material == null, "a new projector has no material");
			shadow = new Material(ShadowShader);
			projector.material = shadow;
			Check.Same(shadow, projector.material, "the material set is read back");
			projector.material = null;
			Check.True(projector.material == null, "null clears the material");
			projector.material = shadow;
			Object.DestroyImmediate(shadow);
			shadow = null;
			Check.True(projector.material == null, "a destroyed material reads back as null");
		}

		public void TestAProjectorFromThePlayerDataKeepsItsStoredMaterial()
		{
			GameObject stored = GameObject.Find("Stored Projector");
			Check.True(stored != null, "the fixture's projector object");
			Projector projector = stored.GetComponent(typeof(Projector)) as Projector;
			Check.True(projector != null, "its projector");
			Material material = projector.material;
			Check.True(material != null, "the stored material");
			Check.Equal("Stored Projection", material.name, "the material's name");
			Check.Equal("Diffuse", material.shader.name, "the material's shader");
		}

		public void TestEveryPropertyAndItsAliasTakesAValue()
		{
			Projector projector = MakeProjector("Settings Projector");
			projector.nearClipPlane = 0.5f;
			projector.farClipPlane = 40.0f;
			projector.orthographic = false;
			projector.orthographicMode = true;
			projector.orthographicSize = 2.0f;
			projector.orthographicHalfSize = 3.0f;
			projector.ignoreLayers = 1 << 8;
			// A projector that is switched off and on again joins with its new material.
			shadow = new Material(ShadowShader);
			projector.material = shadow;
			projector.enabled = false;
			projector.enabled = true;
			Check.Same(shadow, projector.material, "the material survives the new join");
		}

		public void TestADestroyedProjectorRaises()
		{
			Projector projector = MakeProjector("Gone Projector");
			Object.DestroyImmediate(projector);
			Check.Throws<NullReferenceException>(() => projector.nearClipPlane = 1.0f, "nearClipPlane");
			Check.Throws<NullReferenceException>(() => projector.orthographicHalfSize = 1.0f, "orthographicHalfSize");
			Check.Throws<NullReferenceException>(() => { Material m = projector.material; }, "material");
		}
	}
}
