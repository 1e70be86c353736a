using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Assets of the player data found by path.
	public sealed class Resources
	{
		// The first object under the path (letter case does not matter) that is
		// of the type, or the type's component of a game object there; null when
		// none. A null type raises NullReferenceException.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern Object Load(string path, Type systemTypeInstance);

		public static Object Load(string path)
		{
			return Load(path, typeof(Object));
		}

		// Unloads the assets that nothing references any more, in the background.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern AsyncOperation UnloadUnusedAssets();
	}

	// A bundle of assets loaded apart from the player data.
	public sealed class AssetBundle : Object
	{
	}
}
