using KorvoEngine;

namespace KorvoDialectEffectTests
{
	// The four arrays of the quad sprite meshes of a grid filled as the cache
	// fills them, with no mesh made or handed over: the benchmark's reference
	// for the share of the mesh calls in a rebuild.
	public static class SpriteArrayFill
	{
		public static int FillGrid(int width, int height)
		{
			int total = width * height;
			int limit = QuadMeshCache.SpritesPerMesh;
			int kept = 0;
			for (int first = 0; first < total; first += limit)
			{
				int count = Mathf.Min(total - first, limit);
				Vector3[] vertices = new Vector3[4 * count];
				Vector2[] uv = new Vector2[4 * count];
				Vector2[] uv2 = new Vector2[4 * count];
				int[] triangles = new int[6 * count];
				for (int s = 0; s < count; s++)
				{
					int v = 4 * s;
					int t = 6 * s;
					int cell = first + s;
					float x = (cell % width) / (1.0f * width);
					float y = (cell / width) / (1.0f * height);
					Vector3 position = new Vector3(x * 2f - 1f, y * 2f - 1f, 1.0f);
					Vector2 place = new Vector2(x, y);
					for (int k = 0; k < 4; k++)
					{
						vertices[v + k] = position;
						uv2[v + k] = place;
					}
					uv[v] = new Vector2(0f, 0f);
					uv[v + 1] = new Vector2(1f, 0f);
					uv[v + 2] = new Vector2(0f, 1f);
					uv[v + 3] = new Vector2(1f, 1f);
					triangles[t] = v;
					triangles[t + 1] = v + 1;
					triangles[t + 2] = v + 2;
					triangles[t + 3] = v + 1;
					triangles[t + 4] = v + 2;
					triangles[t + 5] = v + 3;
				}
				kept += vertices.Length + uv.Length + uv2.Length + triangles[triangles.Length - 1];
			}
			return kept;
		}
	}
}
