using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public partial class Component : Object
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

		public extern Renderer renderer
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern GUIText guiText
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern Light light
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

		public Component GetComponent(string type)
		{
			return gameObject.GetComponent(type);
		}

		public Component GetComponentInSubtree(Type type)
		{
			return gameObject.GetComponentInSubtree(type);
		}

		public Component[] GetComponentsInSubtree(Type type, bool includeInactive)
		{
			return gameObject.GetComponentsInSubtree(type, includeInactive);
		}

		public T[] GetComponentsInSubtreeTyped<T>(bool includeInactive) where T : Component
		{
			return gameObject.GetComponentsInSubtreeTyped<T>(includeInactive);
		}

		public T[] GetComponentsInSubtreeTyped<T>() where T : Component
		{
			return GetComponentsInSubtreeTyped<T>(false);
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
