using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The physics components of a game object.
	public sealed partial class GameObject
	{
		public extern Rigidbody rigidbody
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern Collider collider
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern ConstantForce constantForce
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern HingeJoint hingeJoint
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}

	public partial class Component
	{
		public extern Collider collider
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}

	// Wrappers of the physics classes whose members come with their bindings.
	public class Rigidbody : Component
	{
	}

	public class ConstantForce : Behaviour
	{
	}

	public class Joint : Component
	{
	}

	public class HingeJoint : Joint
	{
	}

	// One ray-cast result. The engine fills the fields one by one and the
	// collider through the runtime's reference store.
	[StructLayout(LayoutKind.Sequential)]
	public struct RaycastHit
	{
		private Vector3 m_Point;
		private Vector3 m_Normal;
		private int m_FaceID;
		private float m_Distance;
		private float m_U;
		private float m_V;
		private Collider m_Collider;

		public Vector3 point { get { return m_Point; } }
		public Vector3 normal { get { return m_Normal; } }
		public int triangleIndex { get { return m_FaceID; } }
		public float distance { get { return m_Distance; } }
		public Vector2 barycentricCoordinate { get { return new Vector2(m_U, m_V); } }
		public Collider collider { get { return m_Collider; } }

		public Rigidbody attachedRigidbody
		{
			get { return m_Collider ? m_Collider.attachedRigidbody : null; }
		}

		public Transform transform
		{
			get
			{
				Rigidbody body = attachedRigidbody;
				if (body) return body.transform;
				if (m_Collider) return m_Collider.transform;
				return null;
			}
		}
	}

	// One contact of a collision, as seen by the collider that receives it.
	[StructLayout(LayoutKind.Sequential)]
	public struct ContactPoint
	{
		internal Vector3 m_Point;
		internal Vector3 m_Normal;
		internal Collider m_ThisCollider;
		internal Collider m_OtherCollider;

		public Vector3 point { get { return m_Point; } }
		public Vector3 normal { get { return m_Normal; } }
		public Collider thisCollider { get { return m_ThisCollider; } }
		public Collider otherCollider { get { return m_OtherCollider; } }
	}

	// The argument of OnCollisionEnter, OnCollisionStay and OnCollisionExit:
	// the other body and its collider, the velocity of the other body
	// relative to this one and the contacts.
	[StructLayout(LayoutKind.Sequential)]
	public class Collision
	{
		internal Vector3 m_RelativeVelocity;
		internal Rigidbody m_Rigidbody;
		internal Collider m_Collider;
		internal ContactPoint[] m_Contacts;

		public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
		public Rigidbody rigidbody { get { return m_Rigidbody; } }
		public Collider collider { get { return m_Collider; } }
		public ContactPoint[] contacts { get { return m_Contacts; } }
	}

	// Scene ray casts. The layer mask of the short forms is every layer but 2.
	public static class Physics
	{
		const int kDefaultRaycastLayers = -5;

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction,
			out RaycastHit hit, float distance, int layerMask);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction,
			float distance, int layerMask);

		private static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hit, float distance,
			int layerMask)
		{
			return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hit, distance, layerMask);
		}

		public static bool RaycastFirst(Vector3 origin, Vector3 direction, out RaycastHit hit, float distance, int layerMask)
		{
			return Internal_Raycast(origin, direction, out hit, distance, layerMask);
		}

		public static bool RaycastFirst(Ray ray, out RaycastHit hit)
		{
			return RaycastFirst(ray, out hit, Single.PositiveInfinity, kDefaultRaycastLayers);
		}

		public static bool RaycastFirst(Ray ray, out RaycastHit hit, float distance, int layerMask)
		{
			return RaycastFirst(ray.rayStart, ray.rayDirection, out hit, distance, layerMask);
		}

		public static RaycastHit[] RaycastAll(Ray ray, float distance)
		{
			return RaycastAll(ray, distance, kDefaultRaycastLayers);
		}

		public static RaycastHit[] RaycastAll(Ray ray, float distance, int layerMask)
		{
			return RaycastAll(ray.rayStart, ray.rayDirection, distance, layerMask);
		}

		public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance, int layerMask)
		{
			return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask);
		}
	}

	public class Collider : Component
	{
		public extern bool isTrigger
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// The body the collider's physics shape belongs to, or null.
		public extern Rigidbody attachedRigidbody
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern bool INTERNAL_CALL_Internal_Raycast(Collider collider, ref Ray ray, out RaycastHit hit,
			float distance);

		private static bool Internal_Raycast(Collider collider, Ray ray, out RaycastHit hit, float distance)
		{
			return INTERNAL_CALL_Internal_Raycast(collider, ref ray, out hit, distance);
		}

		// The ray against this collider alone.
		public bool RaycastFirst(Ray ray, out RaycastHit hit, float distance)
		{
			return Internal_Raycast(this, ray, out hit, distance);
		}
	}

	public class BoxCollider : Collider
	{
		public Vector3 center
		{
			get { Vector3 value; INTERNAL_get_center(out value); return value; }
			set { INTERNAL_set_center(ref value); }
		}

		public Vector3 size
		{
			get { Vector3 value; INTERNAL_get_size(out value); return value; }
			set { INTERNAL_set_size(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_center(out Vector3 value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_center(ref Vector3 value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_size(out Vector3 value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_size(ref Vector3 value);
	}

	public class SphereCollider : Collider
	{
		public Vector3 center
		{
			get { Vector3 value; INTERNAL_get_center(out value); return value; }
			set { INTERNAL_set_center(ref value); }
		}

		public extern float radius
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_center(out Vector3 value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_center(ref Vector3 value);
	}

	public class CapsuleCollider : Collider
	{
		public Vector3 center
		{
			get { Vector3 value; INTERNAL_get_center(out value); return value; }
			set { INTERNAL_set_center(ref value); }
		}

		public extern float radius
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern float height
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// 0: the x axis, 1: y, 2: z.
		public extern int direction
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_center(out Vector3 value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_center(ref Vector3 value);
	}

	public class MeshCollider : Collider
	{
		public extern Mesh sharedMesh
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern bool convex
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern bool smoothSphereCollisions
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}

	// A plane: the points p with Dot(normal, p) + distance = 0.
	[StructLayout(LayoutKind.Sequential)]
	public struct Plane
	{
		private Vector3 m_Normal;
		private float m_Distance;

		public Plane(Vector3 inNormal, Vector3 inPoint)
		{
			m_Normal = Vector3.zero;
			m_Distance = 0F;
			SetFromNormalAndPoint(inNormal, inPoint);
		}

		public Vector3 normalVector { get { return m_Normal; } set { m_Normal = value; } }
		public float originOffset { get { return m_Distance; } set { m_Distance = value; } }

		public void SetFromNormalAndPoint(Vector3 inNormal, Vector3 inPoint)
		{
			m_Normal = Vector3.UnitVector(inNormal);
			m_Distance = -Vector3.DotProduct(m_Normal, inPoint);
		}

		public float SignedDistanceTo(Vector3 inPt)
		{
			return Vector3.DotProduct(m_Normal, inPt) + m_Distance;
		}

		// True when the ray meets the plane ahead of its start; enter is the
		// distance along the ray (0 for a parallel ray, negative behind).
		public bool IntersectRay(Ray ray, out float enter)
		{
			float a = Vector3.DotProduct(ray.rayDirection, m_Normal);
			float b = -Vector3.DotProduct(ray.rayStart, m_Normal) - m_Distance;
			if (Mathf.NearlyEqual(a, 0F))
			{
				enter = 0F;
				return false;
			}
			enter = b / a;
			return enter > 0F;
		}
	}
}
