using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// What the render-object probes heard, in order.
	public static class RenderObjectLog
	{
		public static List<string> heard = new List<string>();

		public static void Note(string what)
		{
			Camera current = Camera.current;
			heard.Add(what + "@" + (current != null ? current.gameObject.name : "none"));
		}
	}

	// On the renderer's game object.
	public class WillRenderProbe : MonoBehaviour
	{
		void OnWillRenderObject() { RenderObjectLog.Note("will render"); }
	}

	// Disables itself and its partner during its first call.
	public class RenderObjectFirst : MonoBehaviour
	{
		public MonoBehaviour partner;
		void Start() { RenderObjectLog.Note("first start"); }
		void OnRenderObject()
		{
			RenderObjectLog.Note("first");
			if (partner != null) partner.enabled = false;
			enabled = false;
		}
	}

	public class RenderObjectSecond : MonoBehaviour
	{
		void Start() { RenderObjectLog.Note("second start"); }
		void OnRenderObject() { RenderObjectLog.Note("second"); }
	}

	// Added by a camera's "OnPostRender": its first call is "OnRenderObject",
	// which runs its start first.
	public class RenderObjectLate : MonoBehaviour
	{
		void Start() { RenderObjectLog.Note("late start"); }
		void OnRenderObject() { RenderObjectLog.Note("late"); }
	}

	public class AddLateOnPostRender : MonoBehaviour
	{
		public GameObject target;
		void OnPostRender()
		{
			if (target != null && target.GetComponent(typeof(RenderObjectLate)) == null)
				target.AddComponent(typeof(RenderObjectLate));
		}
	}

	// "OnWillRenderObject" reaches the scripts of a visible renderer for each
	// camera that sees it; "OnRenderObject" reaches the listed behaviours
	// after each camera's scene.
	public class RenderObjectTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		Camera mainCamera;
		Camera seeing, blind;
		GameObject cube;

		public RenderObjectTests()
		{
			mainCamera = Camera.main;
			if (mainCamera != null) mainCamera.enabled = false;
			// Equal depths render in the order the cameras were added.
			seeing = MakeCamera("seeing", -1);
			blind = MakeCamera("blind", 0);
			cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
			cube.name = "render object cube";
			made.Add(cube);
			cube.transform.position = new Vector3(0, 0, 5);
		}

		Camera MakeCamera(string name, int mask)
		{
			GameObject eye = new GameObject(name);
			made.Add(eye);
			Camera camera = eye.AddComponent(typeof(Camera)) as Camera;
			camera.cullingMask = mask;
			camera.clearFlags = 2;
			camera.nearClipPlane = 0.3F;
			camera.farClipPlane = 100;
			return camera;
		}

		public void Dispose()
		{
			if (mainCamera != null) mainCamera.enabled = true;
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
			RenderObjectLog.heard.Clear();
		}

		static string Heard()
		{
			return String.Join(", ", RenderObjectLog.heard.ToArray());
		}

		public IEnumerator TestWillRenderObjectReachesTheRenderersScriptsForEachCameraThatSeesIt()
		{
			cube.AddComponent(typeof(WillRenderProbe));
			yield return null;
			RenderObjectLog.heard.Clear();
			yield return new WaitForEndOfFrame();
			Check.Equal("will render@seeing", Heard(), "one message, from the camera whose mask has the layer");
			RenderObjectLog.heard.Clear();
			blind.cullingMask = -1;
			yield return new WaitForEndOfFrame();
			Check.Equal("will render@seeing, will render@blind", Heard(), "both cameras see it now");
		}

		public IEnumerator TestRenderObjectRunsAfterEachCameraAndToleratesDisablingDuringTheCall()
		{
			GameObject holder = new GameObject("render object holder");
			made.Add(holder);
			RenderObjectFirst first = holder.AddComponent(typeof(RenderObjectFirst)) as RenderObjectFirst;
			RenderObjectSecond second = holder.AddComponent(typeof(RenderObjectSecond)) as RenderObjectSecond;
			first.partner = second;
			yield return null;
			RenderObjectLog.heard.Clear();
			yield return new WaitForEndOfFrame();
			// The first disables both during the first camera's call: the
			// second is not called, and nothing runs after the second camera.
			Check.Equal("first@seeing", Heard(), "the first frame");
			RenderObjectLog.heard.Clear();
			second.enabled = true;
			yield return new WaitForEndOfFrame();
			Check.Equal("second@seeing, second@blind", Heard(), "enabled again, after each camera");
			RenderObjectLog.heard.Clear();
			holder.active = false;
			yield return new WaitForEndOfFrame();
			Check.Equal("", Heard(), "an inactive game object's behaviours are not called");
		}

		public IEnumerator TestABehaviourFirstCalledForRenderObjectStartsFirst()
		{
			GameObject holder = new GameObject("late holder");
			made.Add(holder);
			AddLateOnPostRender adder = seeing.gameObject.AddComponent(typeof(AddLateOnPostRender)) as AddLateOnPostRender;
			adder.target = holder;
			RenderObjectLog.heard.Clear();
			yield return new WaitForEndOfFrame();
			Check.Equal("late start@seeing, late@seeing, late@blind", Heard(), "start once, then the render-object calls");
		}

		// Camera.Render from a script culls with the renderers enabled
		// earlier in the same frame.
		public IEnumerator TestAnExplicitRenderSeesARendererEnabledInTheSameFrame()
		{
			cube.AddComponent(typeof(WillRenderProbe));
			Renderer cubeRenderer = cube.renderer;
			cubeRenderer.enabled = false;
			seeing.enabled = false;
			blind.enabled = false;
			yield return new WaitForEndOfFrame();
			RenderObjectLog.heard.Clear();
			cubeRenderer.enabled = true;
			seeing.Render();
			Check.Equal("will render@seeing", Heard(), "the explicit render saw the renderer");
		}
	}
}
