using KorvoEngine;

namespace KorvoTests
{
	// A projector and a skybox set up through the scripting API, with the
	// alias properties the game's scripts use.
	public static class ProjectorSettings
	{
		public static void ThroughAliases(Projector projector)
		{
			projector.nearClipPlane = 0.5f;
			projector.farClipPlane = 40.0f;
			projector.orthographicMode = true;
			projector.orthographicHalfSize = 3.0f;
			projector.ignoreLayers = (1 << 8) | (1 << 31);
		}

		public static void Directly(Projector projector)
		{
			projector.orthographic = false;
			projector.orthographicSize = 7.0f;
			projector.ignoreLayers = 0;
		}

		public static bool SetProjectorMaterial(Projector projector, Material material)
		{
			projector.material = material;
			return projector.material == material;
		}

		public static bool SetSkyboxMaterial(Skybox skybox, Material material)
		{
			skybox.material = material;
			return skybox.material == material;
		}
	}
}
