using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Assets of the player data by path, and their clones. The fixture
	// bundle's resources: "fixtures/linkedprefab" (LinkedPrefab with its child
	// LinkedChild, each with a PrefabLink), "fixtures/otherprefab", and
	// "fixtures/shared" (the scriptable object "Stored Asset", then
	// OtherPrefab).
	public class ResourcesTests : IDisposable
	{
		readonly List<Object> clones = new List<Object>();

		public void Dispose()
		{
			foreach (Object clone in clones)
			{
				Component component = clone as Component;
				Object.DestroyImmediate(component != null ? component.gameObject : clone);
			}
		}

		static GameObject Prefab()
		{
			GameObject prefab = Resources.Load("fixtures/linkedprefab") as GameObject;
			Check.True(prefab != null, "the prefab loads");
			return prefab;
		}

		public void TestLoadIgnoresCaseAndPicksTheFirstObjectOfTheType()
		{
			GameObject prefab = Prefab();
			Check.Equal("LinkedPrefab", prefab.name, "the prefab");
			foreach (string path in new[] { "Fixtures/LinkedPrefab", "FIXTURES/LINKEDPREFAB", "fixtures/LINKEDprefab" })
				Check.Same(prefab, Resources.Load(path), path);
			Check.Same(prefab, Resources.Load("fixtures/linkedprefab", typeof(GameObject)), "as a game object");
			Check.Same(prefab.GetComponent(typeof(PrefabLink)), Resources.Load("fixtures/linkedprefab", typeof(PrefabLink)),
				"a component type gives the prefab's component");
			Check.Same(prefab.transform, Resources.Load("fixtures/linkedprefab", typeof(Transform)), "its Transform");
			Check.True(Resources.Load("fixtures/linkedprefab", typeof(Camera)) == null, "a type nothing there matches");
			Check.True(Resources.Load("fixtures/missing") == null, "a path with nothing");
			Check.True(Resources.Load("") == null && Resources.Load(null) == null, "empty and null paths");
			Check.Throws<NullReferenceException>(() => Resources.Load("fixtures/linkedprefab", null), "a null type");

			TestAsset stored = Resources.Load("Fixtures/Shared", typeof(TestAsset)) as TestAsset;
			Check.True(stored != null, "the stored scriptable object");
			Check.Equal(42, stored.value, "its stored field");
			Check.Equal("Stored Asset", stored.name, "its name");
			GameObject other = Resources.Load("fixtures/shared", typeof(GameObject)) as GameObject;
			Check.True(other != null && other.name == "OtherPrefab", "the second object under the same path");
			Check.Same(stored, Resources.Load("fixtures/shared"), "Object finds the first");
			Check.Equal(0, Object.FindObjectsOfType(typeof(TestAsset)).Length, "stored assets are not found by type");
		}

		public void TestReplicateRemapsReferencesInsideThePrefabOnly()
		{
			GameObject prefab = Prefab();
			GameObject other = Resources.Load("fixtures/otherprefab", typeof(GameObject)) as GameObject;
			GameObject clone = Object.Replicate(prefab) as GameObject;
			clones.Add(clone);
			Check.True(clone != null && clone != prefab, "a new game object");
			Check.Equal("LinkedPrefab(Clone)", clone.name, "the clone's name");
			Check.True(GameObject.Find("LinkedPrefab(Clone)") == clone, "the clone is in the scene");
			Check.Equal(1, clone.transform.childCount, "its child is cloned");
			Transform cloneChild = clone.transform.GetChild(0);
			Check.Equal("LinkedChild", cloneChild.name, "the child keeps its name");
			PrefabLink link = clone.GetComponent(typeof(PrefabLink)) as PrefabLink;
			PrefabLink childLink = cloneChild.GetComponent(typeof(PrefabLink)) as PrefabLink;
			Check.Same(cloneChild, link.child, "a reference to the prefab's child goes to the clone's child");
			Check.Same(clone, link.owner, "a reference to the prefab goes to the clone");
			Check.Same(childLink, link.partner, "a script reference goes to the cloned script");
			Check.Same(link, childLink.partner, "a reference back to the root's script goes to the cloned one");
			Check.Same(cloneChild.gameObject, childLink.owner, "the child's own reference");
			Check.Same(other, link.other, "a reference outside the prefab stays");
			PrefabLink prefabLink = prefab.GetComponent(typeof(PrefabLink)) as PrefabLink;
			Check.Same(prefab.transform.GetChild(0), prefabLink.child, "the prefab itself is unchanged");
			Check.Same(prefabLink.partner, prefab.transform.GetChild(0).GetComponent(typeof(PrefabLink)), "the child's script");
			Check.Near(new Vector3(5, 0, 0), clone.transform.position, 0, "the prefab's position");
		}

		public void TestReplicateOfAComponentClonesItsGameObject()
		{
			PrefabLink prefabLink = Prefab().GetComponent(typeof(PrefabLink)) as PrefabLink;
			PrefabLink clone = Object.Replicate(prefabLink) as PrefabLink;
			clones.Add(clone);
			Check.True(clone != null && clone != prefabLink, "the corresponding component of the clone");
			Check.Equal("LinkedPrefab(Clone)", clone.gameObject.name, "of a cloned game object");
			Check.Same(clone.transform.GetChild(0), clone.child, "with its references remapped");
		}

		public void TestReplicateAtPlacesTheCloneAndKeepsTheName()
		{
			Quaternion turn = Quaternion.Euler(0, 90, 0);
			GameObject clone = Object.ReplicateAt(Prefab(), new Vector3(1, 2, 3), turn) as GameObject;
			clones.Add(clone);
			Check.Equal("LinkedPrefab", clone.name, "the name is kept");
			Check.Near(new Vector3(1, 2, 3), clone.transform.position, 1e-6f, "the position");
			Check.True(clone.transform.rotation == turn, "the rotation");
			Check.Near(new Vector3(1, 3, 3), clone.transform.GetChild(0).position, 1e-5f, "the child moves along");
		}

		public void TestReplicateOfNullOrADestroyedObjectRaises()
		{
			Check.Throws<ArgumentException>(() => Object.Replicate(null),
				"The object you want to replicate is null. Pass an existing object to clone.", "Replicate(null)");
			Check.Throws<ArgumentException>(() => Object.ReplicateAt(null, Vector3.zero, Quaternion.identity),
				"The object you want to instantiate is null.", "ReplicateAt(null)");
			GameObject gone = new GameObject("gone");
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => Object.Replicate(gone), "Replicate of a destroyed object");
			Check.Throws<NullReferenceException>(() => Object.ReplicateAt(gone, Vector3.zero, Quaternion.identity),
				"ReplicateAt of a destroyed object");
		}

		public IEnumerator TestUnloadUnusedAssetsCanBeWaitedFor()
		{
			AsyncOperation unload = Resources.UnloadUnusedAssets();
			Check.True(unload != null, "an operation");
			yield return unload;
			Check.True(unload.isDone, "done once the coroutine goes on");
			Check.True(Prefab() != null, "the resources load again afterwards");
		}
	}
}
