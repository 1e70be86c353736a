using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Records the collisions its game object receives.
	public class CollisionProbe : MonoBehaviour
	{
		public List<Collision> entered = new List<Collision>();

		void OnCollisionEnter(Collision collision)
		{
			entered.Add(collision);
		}
	}

	public class PhysicsTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		GameObject Make(PrimitiveType type, Vector3 position)
		{
			GameObject made = GameObject.CreatePrimitive(type);
			this.made.Add(made);
			made.transform.position = position;
			return made;
		}

		public void TestPrimitivesComeWithTheirColliders()
		{
			Check.True(Make(PrimitiveType.Cube, new Vector3(100, 0, 0)).collider is BoxCollider, "a cube's box");
			Check.True(Make(PrimitiveType.Sphere, new Vector3(100, 0, 0)).collider is SphereCollider, "a sphere's sphere");
			Check.True(Make(PrimitiveType.Capsule, new Vector3(100, 0, 0)).collider is CapsuleCollider, "a capsule's capsule");
			Check.True(Make(PrimitiveType.Cylinder, new Vector3(100, 0, 0)).collider is CapsuleCollider, "a cylinder's capsule");
			Check.True(Make(PrimitiveType.Plane, new Vector3(100, 0, 0)).collider is MeshCollider, "a plane's mesh");
			GameObject sphere = (GameObject)made[1];
			Check.Same(sphere.collider, sphere.renderer.collider, "Component.collider");
			Check.Equal(0.5F, ((SphereCollider)sphere.collider).radius, "the sphere's radius");
			Check.True(sphere.rigidbody == null, "no body");
			Check.True(sphere.collider.attachedRigidbody == null, "no attached body");
		}

		public void TestRaycastAllMeetsEveryColliderOnTheRay()
		{
			GameObject near = Make(PrimitiveType.Cube, new Vector3(200, 0, 5));
			GameObject far = Make(PrimitiveType.Sphere, new Vector3(200, 0, 10));
			GameObject aside = Make(PrimitiveType.Cube, new Vector3(203, 0, 8));
			RaycastHit[] hits = Physics.RaycastAll(new Ray(new Vector3(200, 0, 0), new Vector3(0, 0, 1)), 100F);
			Check.Equal(2, hits.Length, "two hits");
			bool sawNear = false, sawFar = false;
			foreach (RaycastHit hit in hits)
			{
				if (hit.collider == near.collider)
				{
					sawNear = true;
					Check.Near(4.5F, hit.distance, 1e-3F, "the cube's face");
					Check.Near(new Vector3(0, 0, -1), hit.normal, 1e-3F, "its normal");
				}
				if (hit.collider == far.collider)
				{
					sawFar = true;
					Check.Near(9.5F, hit.distance, 1e-3F, "the sphere's front");
					Check.Same(far.transform, hit.transform, "the hit's transform");
				}
				Check.True(hit.collider != aside.collider, "not the one aside");
			}
			Check.True(sawNear && sawFar, "both on the ray");
			// A direction of length 10 measures along the unit ray; zero meets nothing.
			RaycastHit first;
			Check.True(Physics.RaycastFirst(new Vector3(200, 0, 0), new Vector3(0, 0, 10), out first, 100F, -5), "a hit");
			Check.Same(near.collider, first.collider, "the nearest");
			Check.Near(4.5F, first.distance, 1e-3F, "its distance");
			Check.True(!Physics.RaycastFirst(new Vector3(200, 0, 0), Vector3.zero, out first, 100F, -5), "zero direction");
			Check.True(first.collider == null, "leaves no collider");
			Check.Equal(0, Physics.RaycastAll(new Vector3(200, 0, 0), Vector3.zero, 100F, -5).Length, "nor any hit");
			// The collider's own ray cast answers itself.
			Check.True(far.collider.RaycastFirst(new Ray(new Vector3(200, 0, 0), new Vector3(0, 0, 1)), out first, 100F),
				"the sphere alone");
			Check.Same(far.collider, first.collider, "the collider it was called on");
			near.layer = 2;
			Check.Equal(1, Physics.RaycastAll(new Ray(new Vector3(200, 0, 0), new Vector3(0, 0, 1)), 100F).Length,
				"layer 2 is left out by default");
		}

		public void TestHitsKeepTheirCollidersAcrossCollections()
		{
			for (int i = 0; i < 50; ++i) Make(PrimitiveType.Cube, new Vector3(300, 0, 2 * i + 2));
			Ray ray = new Ray(new Vector3(300, 0, 0), new Vector3(0, 0, 1));
			for (int round = 0; round < 3; ++round)
			{
				RaycastHit[] hits = Physics.RaycastAll(ray, 1000F);
				GC.Collect();
				GC.WaitForPendingFinalizers();
				GC.Collect();
				Check.Equal(50, hits.Length, "every cube");
				foreach (RaycastHit hit in hits)
				{
					Check.True(hit.collider is BoxCollider, "a live collider");
					Check.Near(hit.collider.transform.position.z - 0.5F, hit.distance, 0.01F, "its own distance");
				}
			}
		}

		public IEnumerator TestADroppedBodyTellsItsCollisionWithContacts()
		{
			GameObject ground = Make(PrimitiveType.Cube, new Vector3(400, 0, 0));
			ground.transform.localScale = new Vector3(10, 1, 10);
			GameObject ball = Make(PrimitiveType.Sphere, new Vector3(400, 1.2F, 0));
			Rigidbody body = ball.AddComponent(typeof(Rigidbody)) as Rigidbody;
			Check.True(body != null && ball.rigidbody == body, "the ball's body");
			Check.Same(body, ball.collider.attachedRigidbody, "the collider's body");
			CollisionProbe onBall = ball.AddComponent(typeof(CollisionProbe)) as CollisionProbe;
			CollisionProbe onGround = ground.AddComponent(typeof(CollisionProbe)) as CollisionProbe;
			for (int frame = 0; frame < 60 && onBall.entered.Count == 0; ++frame) yield return null;
			Check.True(onBall.entered.Count > 0, "the ball met the ground");
			Collision hit = onBall.entered[0];
			Check.Same(ground.collider, hit.collider, "the ball sees the ground's collider");
			Check.True(hit.rigidbody == null, "and no body of the ground");
			Check.True(hit.contacts.Length > 0, "with contacts");
			Check.Same(ball.collider, hit.contacts[0].thisCollider, "this collider");
			Check.Same(ground.collider, hit.contacts[0].otherCollider, "the other");
			Check.True(hit.contacts[0].normal.y > 0.9F, "the normal points at the ball");
			Check.True(onGround.entered.Count > 0, "the ground heard it too");
			Collision mirrored = onGround.entered[0];
			Check.Same(body, mirrored.rigidbody, "the ground sees the ball's body");
			Check.Same(ground.collider, mirrored.contacts[0].thisCollider, "its own collider first");
			Check.True(mirrored.contacts[0].normal.y < -0.9F, "the mirrored normal");
			Check.Near(-hit.relativeVelocity, mirrored.relativeVelocity, 1e-6F, "the velocity mirrored");
		}

		public void TestPlaneIntersections()
		{
			Plane plane = new Plane(new Vector3(0, 2, 0), new Vector3(0, 3, 0));
			Check.Near(new Vector3(0, 1, 0), plane.normalVector, 1e-6F, "the unit normal");
			Check.Near(0F, plane.SignedDistanceTo(new Vector3(5, 3, -2)), 1e-6F, "the point lies on it");
			float enter;
			Check.True(plane.IntersectRay(new Ray(Vector3.zero, new Vector3(0, 1, 0)), out enter), "ahead");
			Check.Near(3F, enter, 1e-6F, "three along");
			Check.True(!plane.IntersectRay(new Ray(Vector3.zero, new Vector3(1, 0, 0)), out enter), "parallel");
			Check.Equal(0F, enter, "parallel gives 0");
			Check.True(!plane.IntersectRay(new Ray(Vector3.zero, new Vector3(0, -1, 0)), out enter), "behind");
			Check.Near(-3F, enter, 1e-6F, "behind gives a negative distance");
		}
	}
}
