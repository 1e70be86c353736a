using System;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// A screen rectangle: left, top, width and height (GUI y grows downwards);
	// width and height may be negative. The right and bottom edges are outside.
	[StructLayout(LayoutKind.Sequential)]
	public struct Rect
	{
		private float m_XMin;
		private float m_YMin;
		private float m_Width;
		private float m_Height;

		public Rect(float left, float top, float width, float height)
		{
			m_XMin = left;
			m_YMin = top;
			m_Width = width;
			m_Height = height;
		}

		public Rect(Rect source)
		{
			m_XMin = source.m_XMin;
			m_YMin = source.m_YMin;
			m_Width = source.m_Width;
			m_Height = source.m_Height;
		}

		public static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
		{
			return new Rect(xmin, ymin, xmax - xmin, ymax - ymin);
		}

		public float x { get { return m_XMin; } set { m_XMin = value; } }
		public float y { get { return m_YMin; } set { m_YMin = value; } }
		public float width { get { return m_Width; } set { m_Width = value; } }
		public float height { get { return m_Height; } set { m_Height = value; } }

		// Moving the left or top edge keeps the right or bottom one.
		public float xMin
		{
			get { return m_XMin; }
			set
			{
				float oldXMax = xMax;
				m_XMin = value;
				m_Width = oldXMax - m_XMin;
			}
		}

		public float yMin
		{
			get { return m_YMin; }
			set
			{
				float oldYMax = yMax;
				m_YMin = value;
				m_Height = oldYMax - m_YMin;
			}
		}

		public float xMax { get { return m_Width + m_XMin; } set { m_Width = value - m_XMin; } }
		public float yMax { get { return m_Height + m_YMin; } set { m_Height = value - m_YMin; } }

		public override string ToString()
		{
			return String.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", new object[] { x, y, width, height });
		}

		public bool Contains(Vector2 point)
		{
			return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
		}

		public override int GetHashCode()
		{
			return FloatBits.Hash(x) ^ (FloatBits.Hash(width) << 2) ^ (FloatBits.Hash(y) >> 2) ^ (FloatBits.Hash(height) >> 1);
		}

		public override bool Equals(object other)
		{
			if (!(other is Rect)) return false;
			Rect r = (Rect)other;
			return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
		}

		// Ordinary float comparison: a NaN field makes two rects unequal (and,
		// C# declaring the two together, not equal either).
		public static bool operator !=(Rect a, Rect b)
		{
			return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
		}

		public static bool operator ==(Rect a, Rect b)
		{
			return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
		}
	}

	// Four integer insets that grow or shrink a Rect.
	[Serializable]
	[StructLayout(LayoutKind.Sequential)]
	public class RectInsets
	{
		[SerializeField] private int m_Left;
		[SerializeField] private int m_Right;
		[SerializeField] private int m_Top;
		[SerializeField] private int m_Bottom;

		public RectInsets() {}

		public int left { get { return m_Left; } set { m_Left = value; Changed(); } }
		public int right { get { return m_Right; } set { m_Right = value; Changed(); } }
		public int top { get { return m_Top; } set { m_Top = value; Changed(); } }
		public int bottom { get { return m_Bottom; } set { m_Bottom = value; Changed(); } }

		public int horizontalTotal { get { return m_Left + m_Right; } }
		public int verticalTotal { get { return m_Top + m_Bottom; } }

		public Rect Add(Rect r)
		{
			return new Rect(r.x - m_Left, r.y - m_Top, r.width + m_Left + m_Right, r.height + m_Top + m_Bottom);
		}

		public Rect Remove(Rect r)
		{
			return new Rect(r.x + m_Left, r.y + m_Top, r.width - m_Left - m_Right, r.height - m_Top - m_Bottom);
		}

		public void Assign(RectInsets other)
		{
			m_Left = other.m_Left;
			m_Right = other.m_Right;
			m_Top = other.m_Top;
			m_Bottom = other.m_Bottom;
			Changed();
		}

		public override string ToString()
		{
			return String.Format("RectInsets (l:{0} r:{1} t:{2} b:{3})", new object[] { m_Left, m_Right, m_Top, m_Bottom });
		}

		// A style's record re-applies the style's native cache.
		[NonSerialized] internal GUIStyle m_Owner;

		private void Changed()
		{
			if (m_Owner != null) m_Owner.ApplyToCache();
		}
	}
}
