using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvoEngine;

namespace KorvoToolkit
{
	// One glyph of a baked font: its atlas rectangle (texture coordinates),
	// its quad relative to the pen (pixels: x right, y up from the line's
	// top; height negative, downward) and its advance in pixels.
	public struct UIGlyph
	{
		public Rect uv;
		public Rect vert;
		public float advance;
	}

	// A baked font's glyph records as the bundle builder writes them beside
	// the font (a text asset): a header line "glyphs LINE-SPACING", then one
	// line per glyph, "CODE UVX UVY UVW UVH X Y W H ADVANCE" (numbers in the
	// invariant culture). Lines that do not parse are skipped.
	public class UIGlyphTable
	{
		public const int MaxGlyphs = 65536;

		readonly Dictionary<int, UIGlyph> m_Glyphs = new Dictionary<int, UIGlyph>();
		float m_LineSpacing;

		public float lineSpacing { get { return m_LineSpacing; } }
		public int Count { get { return m_Glyphs.Count; } }

		public bool TryGet(int code, out UIGlyph glyph) { return m_Glyphs.TryGetValue(code, out glyph); }

		public static UIGlyphTable Parse(string text)
		{
			UIGlyphTable table = new UIGlyphTable();
			if (text == null) return table;
			string[] lines = text.Split('\n');
			foreach (string raw in lines)
			{
				string[] f = raw.Trim().Split(new char[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries);
				if (f.Length == 2 && f[0] == "glyphs")
				{
					float spacing;
					if (Number(f[1], out spacing)) table.m_LineSpacing = spacing;
					continue;
				}
				if (f.Length != 10 || table.m_Glyphs.Count >= MaxGlyphs) continue;
				int code;
				if (!Int32.TryParse(f[0], NumberStyles.Integer, CultureInfo.InvariantCulture, out code)) continue;
				float[] v = new float[9];
				bool ok = true;
				for (int i = 0; i < 9 && ok; ++i) ok = Number(f[i + 1], out v[i]);
				if (!ok) continue;
				UIGlyph g;
				g.uv = new Rect(v[0], v[1], v[2], v[3]);
				g.vert = new Rect(v[4], v[5], v[6], v[7]);
				g.advance = v[8];
				table.m_Glyphs[code] = g;
			}
			return table;
		}

		static bool Number(string s, out float value)
		{
			return Single.TryParse(s, NumberStyles.Float, CultureInfo.InvariantCulture, out value) && !Single.IsNaN(value) &&
				!Single.IsInfinity(value);
		}
	}

	// A text drawn as a mesh of glyph quads of a baked font: the renderer's
	// material is the font's (its atlas), m_Glyphs the font's glyph records.
	// One font pixel is m_CharacterSize units; the first line's top sits at
	// the object's origin, lines go down by the font's line spacing; the
	// text is left-aligned (0), centred (1) or right-aligned (2) on the
	// origin. The colour is the vertices' colour. Characters the font lacks
	// are skipped. Sets itself up at Awake (a mesh filter and mesh renderer
	// are added when missing) and rebuilds on every change of text.
	public class UISpriteText : MonoBehaviour
	{
		public const int MaxCharacters = 16384;

		public string m_Text = "";
		public TextAsset m_Glyphs;
		public Material m_Material;
		public float m_CharacterSize = 0.02F;
		public int m_Alignment;
		public Color m_Color = new Color(1F, 1F, 1F, 1F);

		UIGlyphTable m_Font;
		Mesh m_Mesh;
		bool m_Hidden;
		Rect m_Bounds;

		protected virtual void Awake()
		{
			MeshFilter filter = GetComponent(typeof(MeshFilter)) as MeshFilter;
			if (filter == null) filter = gameObject.AddComponent("MeshFilter") as MeshFilter;
			Renderer textRenderer = renderer;
			if (textRenderer == null) textRenderer = gameObject.AddComponent("MeshRenderer") as Renderer;
			if (m_Material != null && textRenderer != null) textRenderer.sharedMaterial = m_Material;
			if (m_Font == null && m_Glyphs != null) m_Font = UIGlyphTable.Parse(m_Glyphs.text);
			m_Mesh = new Mesh();
			m_Mesh.name = name + " text";
			if (filter != null) filter.sharedMesh = m_Mesh;
			Rebuild();
		}

		// The glyph records; setting them rebuilds the text.
		public UIGlyphTable font
		{
			get { return m_Font; }
			set
			{
				m_Font = value;
				Rebuild();
			}
		}

		public string Text
		{
			get { return m_Text; }
			set { SetText(value); }
		}

		// Null counts as the empty text; texts are cut at MaxCharacters.
		public void SetText(string text)
		{
			if (text == null) text = "";
			if (text.Length > MaxCharacters) text = text.Substring(0, MaxCharacters);
			m_Text = text;
			Rebuild();
		}

		public Color color
		{
			get { return m_Color; }
			set { SetColor(value); }
		}

		public void SetColor(Color c)
		{
			m_Color = c;
			if (m_Mesh == null) return;
			Color[] colors = new Color[m_Mesh.vertexCount];
			for (int i = 0; i < colors.Length; ++i) colors[i] = c;
			m_Mesh.colors = colors;
		}

		// The hide flag also switches the renderer.
		public void Hide(bool hide)
		{
			m_Hidden = hide;
			Renderer r = renderer;
			if (r != null) r.enabled = !hide;
		}

		public bool IsHidden() { return m_Hidden; }

		// The laid-out glyph quads' extent in local units (x, y of the lower
		// left corner), empty for an empty text.
		public Rect TextBounds { get { return m_Bounds; } }

		void Rebuild()
		{
			if (m_Mesh == null) return;
			m_Mesh.Clear();
			m_Bounds = new Rect(0F, 0F, 0F, 0F);
			if (m_Font == null || m_Text.Length == 0) return;
			List<Vector3> vertices = new List<Vector3>();
			List<Vector2> uvs = new List<Vector2>();
			List<int> triangles = new List<int>();
			float size = m_CharacterSize;
			float penY = 0F;
			int lineStart = 0;
			float penX = 0F;
			float minX = float.PositiveInfinity, minY = float.PositiveInfinity;
			float maxX = float.NegativeInfinity, maxY = float.NegativeInfinity;
			for (int i = 0; i <= m_Text.Length; ++i)
			{
				if (i == m_Text.Length || m_Text[i] == '\n')
				{
					Align(vertices, lineStart, penX * size);
					lineStart = vertices.Count;
					penX = 0F;
					penY -= m_Font.lineSpacing;
					continue;
				}
				UIGlyph g;
				if (!m_Font.TryGet(m_Text[i], out g)) continue;
				if (g.vert.width != 0F && g.vert.height != 0F)
				{
					float x0 = (penX + g.vert.x) * size, x1 = (penX + g.vert.x + g.vert.width) * size;
					float y0 = (penY + g.vert.y) * size, y1 = (penY + g.vert.y + g.vert.height) * size;
					int first = vertices.Count;
					vertices.Add(new Vector3(x0, y1, 0F));
					vertices.Add(new Vector3(x0, y0, 0F));
					vertices.Add(new Vector3(x1, y0, 0F));
					vertices.Add(new Vector3(x1, y1, 0F));
					// The atlas rows run from the bottom: the glyph's top is uv's top edge.
					uvs.Add(new Vector2(g.uv.xMin, g.uv.yMin));
					uvs.Add(new Vector2(g.uv.xMin, g.uv.yMax));
					uvs.Add(new Vector2(g.uv.xMax, g.uv.yMax));
					uvs.Add(new Vector2(g.uv.xMax, g.uv.yMin));
					triangles.Add(first); triangles.Add(first + 1); triangles.Add(first + 2);
					triangles.Add(first); triangles.Add(first + 2); triangles.Add(first + 3);
				}
				penX += g.advance;
			}
			foreach (Vector3 v in vertices)
			{
				minX = Mathf.Min(minX, v.x); maxX = Mathf.Max(maxX, v.x);
				minY = Mathf.Min(minY, v.y); maxY = Mathf.Max(maxY, v.y);
			}
			if (vertices.Count == 0) return;
			m_Bounds = new Rect(minX, minY, maxX - minX, maxY - minY);
			m_Mesh.vertices = vertices.ToArray();
			m_Mesh.uv = uvs.ToArray();
			m_Mesh.triangles = triangles.ToArray();
			SetColor(m_Color);
			m_Mesh.RecalculateBounds();
		}

		void Align(List<Vector3> vertices, int first, float lineWidth)
		{
			float shift = m_Alignment == 1 ? -lineWidth * 0.5F : m_Alignment == 2 ? -lineWidth : 0F;
			if (shift == 0F) return;
			for (int i = first; i < vertices.Count; ++i)
			{
				Vector3 v = vertices[i];
				vertices[i] = new Vector3(v.x + shift, v.y, v.z);
			}
		}
	}
}
