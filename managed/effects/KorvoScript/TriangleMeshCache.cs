using System;
using KorvoEngine;

// The meshes that scatter one sprite per texel of a buffer, three vertices a
// sprite, split below the 16-bit index limit and kept in class fields so
// every effect shares them. All vertices of a sprite share the position of
// its grid cell; uv carries the corner, uv2 the cell's place in 0..1.
[Serializable]
public class TriangleMeshCache : MonoBehaviour
{
	public const int SpritesPerMesh = 21666;
	public const int MeshHideFlags = 4;

	public static Mesh[] cachedMeshes;
	public static int cachedCount;
	// Both sides, not just the count: a 120 x 80 grid after 80 x 120 has
	// the same count but its cells lie elsewhere.
	public static int cachedWidth;
	public static int cachedHeight;

	public TriangleMeshCache()
	{
	}

	public static bool CacheIsValid()
	{
		if (cachedMeshes == null)
			return false;
		for (int i = 0; i < cachedMeshes.Length; i++)
		{
			if (!cachedMeshes[i])
				return false;
		}
		return true;
	}

	public static void DestroyCache()
	{
		if (cachedMeshes != null)
		{
			for (int i = 0; i < cachedMeshes.Length; i++)
			{
				if (cachedMeshes[i])
				{
					KorvoEngine.Object.DestroyImmediate(cachedMeshes[i]);
					cachedMeshes[i] = null;
				}
			}
			cachedMeshes = null;
		}
	}

	public static Mesh[] MeshesForGrid(int width, int height)
	{
		if (CacheIsValid() && cachedWidth == width && cachedHeight == height)
			return cachedMeshes;
		// The meshes of the array replaced go now; left behind they would
		// pile up with every change of the buffer's size.
		DestroyCache();
		int limit = SpritesPerMesh;
		int total = checked(width * height);
		cachedCount = total;
		cachedWidth = width;
		cachedHeight = height;
		int meshCount = Mathf.CeilToInt(1.0f * total / (1.0f * limit));
		cachedMeshes = new Mesh[meshCount];
		int i = 0;
		for (int first = 0; first < total; first = first + limit)
		{
			int count = checked((int)Mathf.Floor(Mathf.Clamp(total - first, 0, limit)));
			cachedMeshes[i] = BuildSpriteMesh(count, first, width, height);
			i = i + 1;
		}
		return cachedMeshes;
	}

	public static Mesh BuildSpriteMesh(int count, int first, int width, int height)
	{
		Mesh mesh = new Mesh();
		mesh.hideFlags = MeshHideFlags;
		Vector3[] vertices = new Vector3[3 * count];
		Vector2[] uv = new Vector2[3 * count];
		Vector2[] uv2 = new Vector2[3 * count];
		int[] triangles = new int[3 * count];
		for (int s = 0; s < count; s++)
		{
			int v = 3 * s;
			int t = 3 * s;
			int cell = first + s;
			float x = (cell % width) / (1.0f * width);
			float y = (cell / width) / (1.0f * height);
			Vector3 position = new Vector3(x * 2f - 1f, y * 2f - 1f, 1.0f);
			Vector2 place = new Vector2(x, y);
			for (int k = 0; k < 3; k++)
			{
				vertices[v + k] = position;
				uv2[v + k] = place;
				triangles[t + k] = v + k;
			}
			uv[v] = new Vector2(0f, 0f);
			uv[v + 1] = new Vector2(1f, 0f);
			uv[v + 2] = new Vector2(0f, 1f);
		}
		mesh.vertices = vertices;
		mesh.triangles = triangles;
		mesh.uv = uv;
		mesh.uv2 = uv2;
		return mesh;
	}

	public virtual void Main()
	{
	}
}
