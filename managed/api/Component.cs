using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public class Component : Object
	{
		public extern GameObject gameObject
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern Transform transform
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern Camera camera
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern string tag
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		// An engine class or a script class (a base class finds its subclasses).
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Component GetComponent(Type type);

		public T GetComponentTyped<T>() where T : Component
		{
			return GetComponent(typeof(T)) as T;
		}

		// Calls the method of that name on every script of the game object;
		// the options are accepted and have no effect.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SendMessage(string methodName, object value, int options);

		public void SendMessage(string methodName, object value)
		{
			SendMessage(methodName, value, 0);
		}
	}

	public sealed class GameObject : Object
	{
		public GameObject(string name)
		{
			Internal_CreateGameObject(this, name);
		}

		public GameObject()
		{
			Internal_CreateGameObject(this, null);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_CreateGameObject(GameObject self, string name);
	}

	public class Behaviour : Component
	{
		public extern bool enabled
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
