using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class SkyboxTests : IDisposable
	{
		GameObject holder;
		Material sky;

		public void Dispose()
		{
			if (holder != null) Object.DestroyImmediate(holder);
			holder = null;
			if (sky != null)
			{
				Shader shader = sky.shader;
				Object.DestroyImmediate(sky);
				if (shader != null) Object.DestroyImmediate(shader);
			}
			sky = null;
		}

		public void TestTheMaterialIsStoredAndReadBackAndNullClearsIt()
		{
			holder = new GameObject("Sky Holder");
			Skybox skybox = holder.AddComponent(typeof(Skybox)) as Skybox;
			Check.True(skybox != null, "a skybox is added");
			Check.True(skybox.material == null, "a new skybox has no material");
			sky = new Material("Shader \"Tests/Sky\" { SubShader { Pass { Color (0, 0, 1, 1) } } }");
			skybox.material = sky;
			Check.Same(sky, skybox.material, "the material set is read back");
			Check.Same(sky, (holder.GetComponent(typeof(Skybox)) as Skybox).material, "through the component too");
			skybox.material = null;
			Check.True(skybox.material == null, "null clears the material");
		}

		public void TestADestroyedSkyboxRaises()
		{
			holder = new GameObject("Gone Sky");
			Skybox skybox = holder.AddComponent(typeof(Skybox)) as Skybox;
			Object.DestroyImmediate(skybox);
			Check.Throws<NullReferenceException>(() => skybox.material = null, "set_material");
			Check.Throws<NullReferenceException>(() => { Material m = skybox.material; }, "get_material");
		}
	}
}
