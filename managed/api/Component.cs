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
