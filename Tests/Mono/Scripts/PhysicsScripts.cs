using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoTests
{
	// Ray casts and collisions as scripts read them, described as text (a
	// negative zero, which the text shows as 0, is marked "-0" with its axis).
	public static class PhysicsQueries
	{
		static string Describe(RaycastHit hit)
		{
			string name = hit.collider ? hit.collider.gameObject.name : "null";
			return name + (hit.collider is BoxCollider ? " box " : " ? ") + hit.distance;
		}

		// Every hit along +z, read after a full collection.
		public static string AllAlongZ()
		{
			RaycastHit[] hits = Physics.RaycastAll(new Vector3(0, 0, 0), new Vector3(0, 0, 1), 100F, -1);
			GC.Collect();
			string text = hits.Length.ToString();
			foreach (RaycastHit hit in hits) text += "; " + Describe(hit);
			return text;
		}

		public static string FirstAlong(Vector3 direction)
		{
			RaycastHit hit;
			bool found = Physics.RaycastFirst(new Vector3(0, 0, 0), direction, out hit, 100F, -1);
			return found + " " + Describe(hit);
		}

		static string Name(Object o) { return o ? o.name : "null"; }

		public static string DescribeCollision(Collision collision)
		{
			string text = Name(collision.collider) + " body " + Name(collision.rigidbody) + " v " +
				collision.relativeVelocity.x + " " + collision.relativeVelocity.y + " " + collision.relativeVelocity.z +
				(1F / collision.relativeVelocity.z < 0F ? " -0z" : "");
			foreach (ContactPoint contact in collision.contacts)
				text += "; " + Name(contact.thisCollider) + "/" + Name(contact.otherCollider) + " n " +
					contact.normal.x + " " + contact.normal.y + " " + contact.normal.z + " p " + contact.point.z +
					(1F / contact.normal.x < 0F ? " -0x" : "");
			return text;
		}
	}
}
