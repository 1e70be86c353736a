using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// One lightmap of the scene: the main texture and the second one of a
	// dual-lightmap bake (either may be null).
	[StructLayout(LayoutKind.Sequential)]
	public sealed class LightmapData
	{
		internal Texture2D m_Lightmap;
		internal Texture2D m_IndirectLightmap;

		public Texture2D lightmap
		{
			get { return m_Lightmap; }
			set { m_Lightmap = value; }
		}

		public Texture2D indirectLightmap
		{
			get { return m_IndirectLightmap; }
			set { m_IndirectLightmap = value; }
		}
	}

	// The scene's lightmaps, which renderers name by index.
	public sealed class LightmapSettings
	{
		// Replaces the scene's list; a null array or element raises
		// NullReferenceException.
		public static extern LightmapData[] lightmaps
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}
	}
}
