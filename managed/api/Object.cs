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

		public extern int hideFlags
		{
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
	
		public static Object Replicate(Object source)
		{
			EnsureArgumentNotNull(source, "The object you want to replicate is null. Pass an existing object to clone.");
			return Internal_CloneSingle(source);
		}

		public static Object ReplicateAt(Object source, Vector3 position, Quaternion rotation)
		{
			EnsureArgumentNotNull(source, "The object you want to instantiate is null.");
			return Internal_InstantiateSingle(source, position, rotation);
		}

		// The clone is named after the source with "(Clone)" appended.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Object Internal_CloneSingle(Object source);

		// The placed clone keeps the source's name.
		private static Object Internal_InstantiateSingle(Object source, Vector3 position, Quaternion rotation)
		{
			return INTERNAL_CALL_Internal_InstantiateSingle(source, ref position, ref rotation);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object source, ref Vector3 position,
			ref Quaternion rotation);

		// Only a null reference is refused here; a destroyed object goes on to
		// the engine, which reports it.
		private static void EnsureArgumentNotNull(object argument, string message)
		{
			if (ReferenceEquals(argument, null))
				throw new ArgumentException(message);
		}

		// The object goes at the first delayed-call pass after the delay; with a
		// delay of 0 or less its behaviours are disabled at once.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void Destroy(Object obj, float t);

		public static void Destroy(Object obj)
		{
			Destroy(obj, 0.0f);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

		public static void DestroyImmediate(Object obj)
		{
			DestroyImmediate(obj, false);
		}

		// Live scene objects of the type in ascending instance-id order; null
		// (with a logged error) for a type that is no engine object.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern Object[] FindObjectsOfType(Type type);

		// The object survives the loading of other levels; null and destroyed
		// objects are ignored.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern void DontDestroyOnLoad(Object target);

		public static Object FindFirstObjectOfType(Type type)
		{
			Object[] found = FindObjectsOfType(type);
			if (found != null && found.Length > 0)
				return found[0];
			return null;
		}
	}
}
