using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public class Shader : Object
	{
		// The shader of that name, or null.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern Shader Find(string name);

		public extern bool isSupported
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public extern int maximumLOD
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		// Keywords are global and limited to 32: further ones switch nothing.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void EnableKeyword(string keyword);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void DisableKeyword(string keyword);
	}
}
