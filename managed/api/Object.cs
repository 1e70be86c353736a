using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The managed wrapper of an engine object. The engine reads the two fields
	// by position: the instance id, then the cached native pointer (null while
	// the wrapper is not bound to a live object).
	public class Object
	{
#pragma warning disable 649, 169
		private int m_InstanceID;
		private IntPtr m_CachedPtr;
#pragma warning restore 649, 169

		public override bool Equals(object o)
		{
			return CompareBaseObjects(this, o as Object);
		}

		public override int GetHashCode()
		{
			return m_InstanceID;
		}

		public int GetInstanceID()
		{
			return m_InstanceID;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public override extern string ToString();

		public extern string name
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// A destroyed object counts as null on either side.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool CompareBaseObjects(Object lhs, Object rhs);

		public static implicit operator bool(Object o)
		{
			return !CompareBaseObjects(o, null);
		}

		public static bool operator ==(Object a, Object b)
		{
			return CompareBaseObjects(a, b);
		}

		public static bool operator !=(Object a, Object b)
		{
			return !CompareBaseObjects(a, b);
		}
	}
}
