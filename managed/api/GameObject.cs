using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// Options of the message calls; the engine accepts them and a message
	// without receiver is never an error.
	public enum SendMessageOptions
	{
		RequireReceiver = 0,
		DontRequireReceiver = 1,
	}

	// The shapes CreatePrimitive makes.
	public enum PrimitiveType
	{
		Sphere = 0,
		Capsule = 1,
		Cylinder = 2,
		Cube = 3,
		Plane = 4,
	}

	public sealed partial class GameObject : Object
	{
		public GameObject(string name)
		{
			Internal_CreateGameObject(this, name);
		}

		public GameObject()
		{
			Internal_CreateGameObject(this, null);
		}

		// The components are added in array order; a null array raises after
		// the game object exists.
		public GameObject(string name, params Type[] components)
		{
			Internal_CreateGameObject(this, name);
			foreach (Type t in components)
				AddComponent(t);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_CreateGameObject(GameObject self, string name);

		// A new game object of the shape with a mesh filter holding the
		// built-in mesh and a mesh renderer with the default material; null
		// for a type outside the enumeration.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern GameObject CreatePrimitive(PrimitiveType type);

		// A game object or path ("/" at the start: roots only) among the
		// active game objects; null when none.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern GameObject Find(string name);

		// Raise KorvoException for a tag that is not defined.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern GameObject FindGameObjectWithTag(string tag);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public static extern GameObject[] FindGameObjectsWithTag(string tag);

		public static GameObject FindTagged(string tag)
		{
			return FindGameObjectWithTag(tag);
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
			return GetComponentByName(type);
		}

		// An engine class name or a script class name.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern Component GetComponentByName(string type);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Component[] GetComponents(Type type);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern Component[] GetComponentsWithCorrectReturnType(Type type);

		public T[] GetComponentsTyped<T>() where T : Component
		{
			return (T[])GetComponentsWithCorrectReturnType(typeof(T));
		}

		// Depth first: this object's component when it is active, then each
		// child's subtree in child order.
		public Component GetComponentInSubtree(Type type)
		{
			if (active)
			{
				Component found = GetComponent(type);
				if (found) return found;
			}
			foreach (Transform child in transform)
			{
				Component inChild = child.gameObject.GetComponentInSubtree(type);
				if (inChild) return inChild;
			}
			return null;
		}

		public T GetComponentInSubtreeTyped<T>() where T : Component
		{
			return GetComponentInSubtree(typeof(T)) as T;
		}

		public Component[] GetComponentsInSubtree(Type type)
		{
			return GetComponentsInSubtree(type, false);
		}

		public Component[] GetComponentsInSubtree(Type type, bool includeInactive)
		{
			ArrayList found = new ArrayList();
			CollectComponentsInSubtree(type, found, includeInactive);
			return (Component[])found.ToArray(typeof(Component));
		}

		public T[] GetComponentsInSubtreeTyped<T>(bool includeInactive) where T : Component
		{
			ArrayList found = new ArrayList();
			CollectComponentsInSubtree(typeof(T), found, includeInactive);
			return (T[])found.ToArray(typeof(T));
		}

		public T[] GetComponentsInSubtreeTyped<T>() where T : Component
		{
			return GetComponentsInSubtreeTyped<T>(false);
		}

		// An inactive object's children are still visited.
		private void CollectComponentsInSubtree(Type type, ArrayList found, bool includeInactive)
		{
			if (includeInactive || active)
				found.AddRange(GetComponents(type));
			foreach (Transform child in transform)
				child.gameObject.CollectComponentsInSubtree(type, found, includeInactive);
		}

		// The new component, or null after a refusal (which is logged).
		public Component AddComponent(Type componentType)
		{
			return Internal_AddComponentWithType(componentType);
		}

		public T AddComponentTyped<T>() where T : Component
		{
			return AddComponent(typeof(T)) as T;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern Component Internal_AddComponentWithType(Type componentType);

		// By engine class name or script class name.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Component AddComponent(string className);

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

		public extern GUITexture guiTexture
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern GUIElement guiElement
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern ParticleEmitter particleEmitter
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern Light light
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public GameObject gameObject
		{
			get { return this; }
		}

		public extern bool active
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// The children first (recursively, in child order), then this object.
		public void SetActiveInSubtree(bool state)
		{
			foreach (Transform child in transform)
				child.gameObject.SetActiveInSubtree(state);
			active = state;
		}

		// Always false in the player; setting it has no effect.
		public extern bool isStatic
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// 0..31; other values are logged and refused.
		public extern int layer
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern string tag
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool CompareTag(string tag);

		// The message goes to every script of an active game object, disabled
		// ones included; the options have no effect.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SendMessage(string methodName, object value, SendMessageOptions options);

		public void SendMessage(string methodName, object value)
		{
			SendMessage(methodName, value, SendMessageOptions.RequireReceiver);
		}

		public void SendMessage(string methodName)
		{
			SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
		}

		public void SendMessage(string methodName, SendMessageOptions options)
		{
			SendMessage(methodName, null, options);
		}

		// This game object, then each ancestor, nearest first.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);

		public void SendMessageUpwards(string methodName, object value)
		{
			SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver);
		}

		public void SendMessageUpwards(string methodName)
		{
			SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver);
		}

		public void SendMessageUpwards(string methodName, SendMessageOptions options)
		{
			SendMessageUpwards(methodName, null, options);
		}

		// This game object, then its children depth first in child order.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

		public void BroadcastMessage(string methodName, object parameter)
		{
			BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver);
		}

		public void BroadcastMessage(string methodName)
		{
			BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver);
		}

		public void BroadcastMessage(string methodName, SendMessageOptions options)
		{
			BroadcastMessage(methodName, null, options);
		}

		// No longer supported: logs where to go instead.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void StopAnimation();

		// No longer supported: logs where to go instead.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void PlayAnimation(AnimationClip animation);

		// Poses the hierarchy as the clip has it at the time (in the clip's
		// wrap mode).
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SampleAnimation(AnimationClip animation, float time);

		public extern Animation animation
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern NetworkView networkView
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
