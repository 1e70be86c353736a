using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	public enum RelativeSpace
	{
		WorldAxes = 0,
		LocalAxes = 1
	}

	// Position, rotation and scale of a scene object and its place in the
	// hierarchy. Local values are the stored ones; world values go through
	// the parents.
	public class Transform : Component, IEnumerable
	{
		public Vector3 position
		{
			get { Vector3 value; INTERNAL_get_position(out value); return value; }
			set { INTERNAL_set_position(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_position(out Vector3 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_position(ref Vector3 value);
		public Vector3 localPosition
		{
			get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
			set { INTERNAL_set_localPosition(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localPosition(out Vector3 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_localPosition(ref Vector3 value);
		public Vector3 localEulerAngles
		{
			get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
			set { INTERNAL_set_localEulerAngles(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localEulerAngles(out Vector3 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_localEulerAngles(ref Vector3 value);
		public Quaternion rotation
		{
			get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
			set { INTERNAL_set_rotation(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_rotation(out Quaternion value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_rotation(ref Quaternion value);
		public Quaternion localRotation
		{
			get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
			set { INTERNAL_set_localRotation(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localRotation(out Quaternion value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_localRotation(ref Quaternion value);
		public Vector3 localScale
		{
			get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
			set { INTERNAL_set_localScale(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localScale(out Vector3 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_localScale(ref Vector3 value);
		public Vector3 lossyScale
		{
			get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_lossyScale(out Vector3 value);
		public Matrix4x4 worldToLocalMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);
		public Matrix4x4 localToWorldMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

		public Vector3 worldEulerAngles
		{
			get { return rotation.eulerDegrees; }
			set { rotation = Quaternion.Euler(value); }
		}

		public Vector3 rightAxis
		{
			get { return rotation * new Vector3(1.0f, 0.0f, 0.0f); }
			set { rotation = Quaternion.FromToRotation(new Vector3(1.0f, 0.0f, 0.0f), value); }
		}

		public Vector3 upAxis
		{
			get { return rotation * new Vector3(0.0f, 1.0f, 0.0f); }
			set { rotation = Quaternion.FromToRotation(new Vector3(0.0f, 1.0f, 0.0f), value); }
		}

		public Vector3 forwardAxis
		{
			get { return rotation * new Vector3(0.0f, 0.0f, 1.0f); }
			set { rotation = Quaternion.LookRotation(value); }
		}

		// Setting keeps the world pose; a parent that would make a cycle is refused.
		public extern Transform parent
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern Transform root
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern int childCount
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public void MoveBy(Vector3 translation)
		{
			MoveBy(translation, RelativeSpace.LocalAxes);
		}

		public void MoveBy(float x, float y, float z)
		{
			MoveBy(new Vector3(x, y, z), RelativeSpace.LocalAxes);
		}

		public void MoveBy(Vector3 translation, RelativeSpace relativeTo)
		{
			if (relativeTo == RelativeSpace.WorldAxes)
				position += translation;
			else
				position += TransformDirection(translation);
		}

		public void MoveBy(float x, float y, float z, RelativeSpace relativeTo)
		{
			MoveBy(new Vector3(x, y, z), relativeTo);
		}

		// Along the world axes when the relative transform is gone.
		public void MoveBy(Vector3 translation, Transform relativeTo)
		{
			if (relativeTo)
				position += relativeTo.TransformDirection(translation);
			else
				position += translation;
		}

		public void MoveBy(float x, float y, float z, Transform relativeTo)
		{
			MoveBy(new Vector3(x, y, z), relativeTo);
		}

		public void TurnBy(Vector3 eulerAngles)
		{
			TurnBy(eulerAngles, RelativeSpace.LocalAxes);
		}

		public void TurnBy(float x, float y, float z)
		{
			TurnBy(new Vector3(x, y, z), RelativeSpace.LocalAxes);
		}

		public void TurnBy(Vector3 eulerAngles, RelativeSpace relativeTo)
		{
			Quaternion turn = Quaternion.Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
			if (relativeTo == RelativeSpace.LocalAxes)
				localRotation = localRotation * turn;
			else
				rotation = rotation * (Quaternion.Inverse(rotation) * turn * rotation);
		}

		public void TurnBy(float x, float y, float z, RelativeSpace relativeTo)
		{
			TurnBy(new Vector3(x, y, z), relativeTo);
		}

		public void TurnBy(Vector3 axis, float angle)
		{
			TurnBy(axis, angle, RelativeSpace.LocalAxes);
		}

		public void TurnBy(Vector3 axis, float angle, RelativeSpace relativeTo)
		{
			if (relativeTo == RelativeSpace.LocalAxes)
				RotateAround(TransformDirection(axis), angle * 0.0174532924f);
			else
				RotateAround(axis, angle * 0.0174532924f);
		}

		// Orbits the point about the world axis and turns by the same angle (degrees).
		public void RotateAround(Vector3 point, Vector3 axis, float angle)
		{
			Vector3 p = position;
			Quaternion q = Quaternion.AngleAxis(angle, axis);
			position = point + q * (p - point);
			RotateAround(axis, angle * 0.0174532924f);
		}

		// A world axis through the transform's own position, in radians.
		public void RotateAround(Vector3 axis, float angle)
		{
			INTERNAL_CALL_RotateAround(this, ref axis, angle);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

		// A local axis, in radians.
		public void RotateAroundLocal(Vector3 axis, float angle)
		{
			INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

		public void LookAt(Transform target)
		{
			LookAt(target, new Vector3(0.0f, 1.0f, 0.0f));
		}

		// Nothing happens for a target that is gone.
		public void LookAt(Transform target, Vector3 worldUp)
		{
			if (target)
				LookAt(target.position, worldUp);
		}

		public void LookAt(Vector3 worldPosition)
		{
			LookAt(worldPosition, new Vector3(0.0f, 1.0f, 0.0f));
		}

		// A target on the transform's own position leaves it unturned.
		public void LookAt(Vector3 worldPosition, Vector3 worldUp)
		{
			INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

		public Vector3 TransformDirection(Vector3 v)
		{
			return INTERNAL_CALL_TransformDirection(this, ref v);
		}

		public Vector3 TransformDirection(float x, float y, float z)
		{
			return TransformDirection(new Vector3(x, y, z));
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 v);

		public Vector3 InverseTransformDirection(Vector3 v)
		{
			return INTERNAL_CALL_InverseTransformDirection(this, ref v);
		}

		public Vector3 InverseTransformDirection(float x, float y, float z)
		{
			return InverseTransformDirection(new Vector3(x, y, z));
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 v);

		public Vector3 TransformPoint(Vector3 v)
		{
			return INTERNAL_CALL_TransformPoint(this, ref v);
		}

		public Vector3 TransformPoint(float x, float y, float z)
		{
			return TransformPoint(new Vector3(x, y, z));
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 v);

		public Vector3 InverseTransformPoint(Vector3 v)
		{
			return INTERNAL_CALL_InverseTransformPoint(this, ref v);
		}

		public Vector3 InverseTransformPoint(float x, float y, float z)
		{
			return InverseTransformPoint(new Vector3(x, y, z));
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 v);

		// Moves every child to the root, keeping its world pose.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void DetachChildren();

		// A "/"-separated path below this transform; null when nothing matches.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Transform Find(string name);

		public Transform FindChildNamed(string name)
		{
			return Find(name);
		}

		// True for the parent itself and for its descendants.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool IsChildOf(Transform parent);

		// Raises for an index outside 0 .. childCount - 1.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Transform GetChild(int index);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern int GetChildCount();

		public IEnumerator GetEnumerator()
		{
			return new TransformEnumerator(this);
		}
	}

	// Walks a transform's children; the count is read anew at every step.
	public sealed class TransformEnumerator : IEnumerator
	{
		private Transform m_Outer;
		private int m_CurrentIndex = -1;

		public TransformEnumerator(Transform outer)
		{
			m_Outer = outer;
		}

		public object Current
		{
			get { return m_Outer.GetChild(m_CurrentIndex); }
		}

		public bool MoveNext()
		{
			m_CurrentIndex++;
			return m_CurrentIndex < m_Outer.childCount;
		}

		public void Reset()
		{
			m_CurrentIndex = -1;
		}
	}
}
