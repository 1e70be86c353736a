using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Game objects made by scripts: their components, search, activity,
	// tags and layers.
	public class GameObjectTests : IDisposable
	{
		readonly List<GameObject> made = new List<GameObject>();

		GameObject Make(string name, params Type[] components)
		{
			GameObject gameObject = new GameObject(name, components);
			made.Add(gameObject);
			return gameObject;
		}

		public void Dispose()
		{
			foreach (GameObject gameObject in made) Object.DestroyImmediate(gameObject);
		}

		public void TestComponentsAreFoundByEngineClassScriptClassAndName()
		{
			GameObject gameObject = Make("components", typeof(FindProbe), typeof(DerivedProbe));
			Component[] all = gameObject.GetComponents(typeof(Component));
			Check.Equal(3, all.Length, "Transform and two scripts");
			Check.True(all[0] is Transform && all[1] is FindProbe && all[2] is DerivedProbe, "in component order");
			Check.Same(gameObject.transform, gameObject.GetComponent(typeof(Transform)), "engine class");
			Check.Same(all[1], gameObject.GetComponent(typeof(MonoBehaviour)), "MonoBehaviour gives the first script");
			Check.Same(all[2], gameObject.GetComponent(typeof(BaseProbe)), "a script base class finds its subclass");
			Check.Same(all[2], gameObject.GetComponentTyped<DerivedProbe>(), "typed form");
			Check.Same(all[2], gameObject.GetComponent("DerivedProbe"), "script class by name");
			Check.Same(all[1], all[2].GetComponent("FindProbe"), "script class by name, from a component");
			Check.Same(gameObject.transform, gameObject.GetComponent("Transform"), "engine class by name");
			Check.True(gameObject.GetComponent(typeof(Camera)) == null, "an engine class it lacks");
			Check.True(gameObject.GetComponent("NoSuchClass") == null, "a name that is no class");
			Check.True(gameObject.GetComponent((Type)null) == null, "a null type");
			Check.True(gameObject.GetComponents(null) == null, "GetComponents of a null type");
			Check.Equal(0, gameObject.GetComponents(typeof(Camera)).Length, "no component of the class");
			BaseProbe[] typed = gameObject.GetComponentsTyped<BaseProbe>();
			Check.Equal(1, typed.Length, "typed array");
			Check.True(gameObject.GetComponents(typeof(BaseProbe)).GetType() == typeof(Component[]),
				"GetComponents answers a Component array");
			Check.Same(gameObject, all[2].gameObject, "the component's game object");
			Check.Same(gameObject, gameObject.gameObject, "a game object's gameObject is itself");
		}

		public void TestAddComponentByTypeAndNameAndTheConstructorsComponentList()
		{
			GameObject gameObject = Make("added");
			Component byType = gameObject.AddComponent(typeof(DestroyProbe));
			Check.True(byType is DestroyProbe && byType.gameObject == gameObject, "added by type");
			Component byName = gameObject.AddComponent("FindProbe");
			Check.True(byName is FindProbe, "added by script name");
			Check.True(gameObject.AddComponent("Camera") is Camera, "added by engine class name");
			Check.True(gameObject.AddComponent("NoSuchClass") == null, "an unknown name adds nothing");
			Check.True(gameObject.AddComponentTyped<BaseProbe>() is BaseProbe, "typed form");
			Check.Equal(3, gameObject.GetComponents(typeof(MonoBehaviour)).Length, "three scripts");
			Check.Equal("added", gameObject.name, "the name");
			Check.Equal("New Game Object", Make(null).name, "no name");
			Check.Throws<NullReferenceException>(() => made.Add(new GameObject("null list", (Type[])null)),
				"a null component list");
			GameObject afterThrow = GameObject.Find("null list");
			Check.True(afterThrow != null, "the game object exists before the null list raises");
			made.Add(afterThrow);
		}

		public void TestAddingWhatIsNoComponentIsRefused()
		{
			GameObject gameObject = Make("refusals");
			foreach (Type type in new[] { null, typeof(GameObject), typeof(string), typeof(Component), typeof(Behaviour),
				typeof(MonoBehaviour), typeof(TestAsset), typeof(ScriptableObject), typeof(Object), typeof(int) })
				Check.True(gameObject.AddComponent(type) == null, "adding " + (type == null ? "null" : type.Name));
			foreach (string name in new[] { null, "", "GameObject", "Component", "MonoBehaviour", "TestAsset", "Object" })
				Check.True(gameObject.AddComponent(name) == null, "adding \"" + name + "\"");
			Check.Equal(1, gameObject.GetComponents(typeof(Component)).Length, "only the Transform is left");
			GameObject gone = new GameObject("gone");
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => gone.AddComponent(typeof(FindProbe)), "adding to a destroyed object");
			Check.Throws<NullReferenceException>(() => gone.GetComponent(typeof(Transform)), "searching a destroyed object");
		}

		public void TestFindByNameAndPathSeesOnlyActiveObjects()
		{
			GameObject root = Make("Find Root");
			GameObject child = Make("Find Leaf");
			child.transform.parent = root.transform;
			GameObject hidden = Make("Find Hidden");
			hidden.active = false;
			Check.Same(root, GameObject.Find("Find Root"), "by name");
			Check.Same(child, GameObject.Find("Find Root/Find Leaf"), "by path");
			Check.Same(root, GameObject.Find("/Find Root"), "a root by a leading slash");
			Check.True(GameObject.Find("/Find Leaf") == null, "a leading slash accepts only roots");
			Check.True(GameObject.Find("Find Nothing") == null, "a name that matches nothing");
			Check.True(GameObject.Find("") == null, "an empty name");
			Check.True(GameObject.Find(null) == null, "a null name");
			Check.True(GameObject.Find("Find Hidden") == null, "an inactive game object");
		}

		public void TestTagsAreFoundAmongActiveTaggedObjectsAndUndefinedTagsRaise()
		{
			GameObject first = Make("tagged first");
			GameObject second = Make("tagged second");
			Make("untagged");
			Check.Equal("Untagged", first.tag, "a new object's tag");
			first.tag = "Player";
			second.tag = "Player";
			Check.True(first.CompareTag("Player") && !first.CompareTag("Untagged"), "CompareTag");
			Check.Equal("Player", first.tag, "the tag set");
			Check.Same(first, GameObject.FindGameObjectWithTag("Player"), "the first tagged object");
			Check.Same(first, GameObject.FindTagged("Player"), "FindTagged");
			GameObject[] players = GameObject.FindGameObjectsWithTag("Player");
			Check.Equal(2, players.Length, "both tagged objects");
			Check.True(Array.IndexOf(players, first) >= 0 && Array.IndexOf(players, second) >= 0, "both are listed");
			Check.Equal(0, GameObject.FindGameObjectsWithTag("Finish").Length, "a defined tag nobody carries");
			Check.True(GameObject.FindGameObjectWithTag("Untagged") == null, "untagged objects are not in the tagged list");
			Check.Equal(0, GameObject.FindGameObjectsWithTag("Untagged").Length, "nor in the array");
			second.active = false;
			Check.Equal(1, GameObject.FindGameObjectsWithTag("Player").Length, "an inactive object leaves the list");
			foreach (Action undefined in new Action[] {
				() => GameObject.FindGameObjectWithTag("No Such Tag"),
				() => GameObject.FindGameObjectsWithTag("No Such Tag"),
				() => first.tag = "No Such Tag",
				() => first.CompareTag("No Such Tag") })
				Check.Throws<KorvoException>(undefined, "Tag: No Such Tag is not defined!", "an undefined tag");
			Check.Equal("Player", first.tag, "a refused tag leaves the tag");
			GameObject gone = new GameObject("gone");
			Object.DestroyImmediate(gone);
			Check.Throws<KorvoException>(() => gone.CompareTag("No Such Tag"), "the tag is looked up before the object");
			Check.Throws<NullReferenceException>(() => gone.CompareTag("Player"), "CompareTag on a destroyed object");
		}

		public void TestLayersOutsideTheRangeAreRefusedAndStaticIsAlwaysFalse()
		{
			GameObject gameObject = Make("layers");
			Check.Equal(0, gameObject.layer, "the default layer");
			gameObject.layer = 31;
			Check.Equal(31, gameObject.layer, "the highest layer");
			foreach (int bad in new[] { 32, -1, int.MinValue })
			{
				gameObject.layer = bad;
				Check.Equal(31, gameObject.layer, "layer " + bad + " is refused");
			}
			gameObject.isStatic = true;
			Check.True(!gameObject.isStatic, "isStatic stays false");
		}

		public void TestSubtreeSearchesAndActivation()
		{
			GameObject root = Make("subtree root", typeof(FindProbe));
			GameObject child = Make("subtree child", typeof(FindProbe));
			GameObject grandchild = Make("subtree grandchild", typeof(FindProbe));
			child.transform.parent = root.transform;
			grandchild.transform.parent = child.transform;
			Check.Same(root.GetComponent(typeof(FindProbe)), root.GetComponentInSubtree(typeof(FindProbe)), "the root's own first");
			Check.Equal(3, root.GetComponentsInSubtree(typeof(FindProbe)).Length, "all three");
			root.active = false;
			Check.Same(child.GetComponent(typeof(FindProbe)), root.GetComponentInSubtree(typeof(FindProbe)),
				"an inactive root's children are still searched");
			Check.Equal(2, root.GetComponentsInSubtreeTyped<FindProbe>().Length, "the active descendants of an inactive root");
			Check.Equal(3, root.GetComponentsInSubtree(typeof(FindProbe), true).Length, "inactive included");
			Check.True(root.GetComponentsInSubtreeTyped<FindProbe>(true) is FindProbe[], "typed array");
			Check.Same(child.transform, root.transform.GetComponentInSubtree(typeof(Transform)),
				"from a component the search starts at its inactive game object");
			root.SetActiveInSubtree(false);
			Check.True(!root.active && !child.active && !grandchild.active, "the whole subtree is inactive");
			Check.True(root.GetComponentInSubtree(typeof(FindProbe)) == null, "nothing active is left");
			root.SetActiveInSubtree(true);
			Check.True(root.active && child.active && grandchild.active, "the whole subtree is active again");
		}
	}
}
