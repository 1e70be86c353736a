using KorvoEngine;

namespace KorvoToolkit
{
	// A sprite: a quad of width x height in the object's x-y plane, centred
	// on it and facing -z, showing the rectangle uv of its atlas (the
	// material's texture, in texture coordinates) tinted by its colour, which
	// the quad's vertex colours carry. It sets itself up at Awake: a mesh
	// filter and mesh renderer are added when missing, the renderer takes
	// m_Material when one is given, and the quad is built once. width and
	// height are read by that build (and by Rebuild); writing them later
	// changes nothing until the next rebuild.
	public class UISprite : MonoBehaviour
	{
		public float width = 1F;
		public float height = 1F;
		public Rect m_UV = new Rect(0F, 0F, 1F, 1F);
		public Color m_Color = new Color(1F, 1F, 1F, 1F);
		public Material m_Material;

		Mesh m_Mesh;
		readonly Color[] m_Colors = new Color[4];

		protected virtual void Awake()
		{
			MeshFilter filter = GetComponent(typeof(MeshFilter)) as MeshFilter;
			if (filter == null) filter = gameObject.AddComponent("MeshFilter") as MeshFilter;
			Renderer quadRenderer = renderer;
			if (quadRenderer == null) quadRenderer = gameObject.AddComponent("MeshRenderer") as Renderer;
			if (m_Material != null && quadRenderer != null) quadRenderer.sharedMaterial = m_Material;
			m_Mesh = new Mesh();
			m_Mesh.name = name + " sprite";
			if (filter != null) filter.sharedMesh = m_Mesh;
			Rebuild();
		}

		// Remakes the quad from width, height, uv and the colour.
		public void Rebuild()
		{
			if (m_Mesh == null) return;
			float w = width * 0.5F;
			float h = height * 0.5F;
			m_Mesh.Clear();
			m_Mesh.vertices = new Vector3[] {
				new Vector3(-w, -h, 0F), new Vector3(-w, h, 0F), new Vector3(w, h, 0F), new Vector3(w, -h, 0F) };
			m_Mesh.uv = new Vector2[] {
				new Vector2(m_UV.xMin, m_UV.yMin), new Vector2(m_UV.xMin, m_UV.yMax),
				new Vector2(m_UV.xMax, m_UV.yMax), new Vector2(m_UV.xMax, m_UV.yMin) };
			m_Mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
			ApplyColor();
			m_Mesh.RecalculateBounds();
		}

		public Color color
		{
			get { return m_Color; }
			set { SetColor(value); }
		}

		public void SetColor(Color c)
		{
			m_Color = c;
			ApplyColor();
		}

		void ApplyColor()
		{
			if (m_Mesh == null) return;
			for (int i = 0; i < 4; ++i) m_Colors[i] = m_Color;
			m_Mesh.colors = m_Colors;
		}
	}
}
