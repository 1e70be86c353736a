using System.Collections.Generic;
using KorvoEngine;

namespace KorvoToolkit
{
	// The toolkit's per-frame work, on one object made by the first control
	// or animation ("UI Manager", kept across level loads): it reads the
	// pointer source and dispatches input, then steps the default animation
	// runner by the frame's time.
	//
	// Input: every pointer is raycast through each camera of the toolkit's
	// camera table against the layers that camera draws (the table says
	// which: a UICameraLayers component on the camera's object enters it;
	// with an empty table the main camera serves for every layer); the
	// nearest hit whose object or an ancestor carries a control picks that
	// control. Disabled or destroyed cameras are passed over. A newly down pointer
	// presses (1) the control hit; while it stays down, each frame it moves
	// over the control it pressed gives that control 7; released over that
	// control it taps (3); released anywhere else it gives nothing.
	public class UIManager : MonoBehaviour
	{
		public const string ObjectName = "UI Manager";

		static UIManager s_Instance;
		static IUIPointerSource s_Source = new UIDevicePointers();

		class PointerState
		{
			public UIControl pressed;
			public Vector2 point;
			public Ray ray;
			public bool seen;
		}

		struct LayerCamera
		{
			public Camera camera;
			public int layers;
		}

		static readonly List<LayerCamera> s_Cameras = new List<LayerCamera>();
		static readonly Dictionary<int, PointerState> s_Pointers = new Dictionary<int, PointerState>();
		static readonly List<UITouch> s_Down = new List<UITouch>();
		static readonly List<int> s_Released = new List<int>();

		// The one pointer source the toolkit reads; null restores the device's.
		public static IUIPointerSource PointerSource
		{
			get { return s_Source; }
			set
			{
				s_Source = value ?? new UIDevicePointers();
				s_Pointers.Clear();
			}
		}

		// Enters the camera and the layers it draws (a camera already in the
		// table gets the new layers).
		public static void AddCamera(Camera camera, int layers)
		{
			if (camera == null) return;
			RemoveCamera(camera);
			s_Cameras.Add(new LayerCamera { camera = camera, layers = layers });
		}

		public static void RemoveCamera(Camera camera)
		{
			s_Cameras.RemoveAll(delegate(LayerCamera c) { return c.camera == null || ReferenceEquals(c.camera, camera); });
		}

		public static UIManager Ensure()
		{
			if (s_Instance != null) return s_Instance;
			s_Instance = Object.FindFirstObjectOfType(typeof(UIManager)) as UIManager;
			if (s_Instance != null) return s_Instance;
			GameObject holder = new GameObject(ObjectName);
			Object.DontDestroyOnLoad(holder);
			s_Instance = holder.AddComponent(typeof(UIManager)) as UIManager;
			return s_Instance;
		}

		// The real time of the last step.
		float m_LastRealtime = -1F;

		void Update()
		{
			Poll();
			UIAnimationRunner.Default.Step(UnscaledFrameTime());
		}

		// Animations run on the unscaled frame time, so a pause menu (time
		// scale 0) still animates: the frame time over the scale, or while
		// the scale is 0 the real time since the last step (on the player's
		// fixed clock that moves by frames too).
		float UnscaledFrameTime()
		{
			float now = Time.realtimeSinceStartup;
			float last = m_LastRealtime;
			m_LastRealtime = now;
			float scale = Time.timeScale;
			if (scale > 0F) return Time.deltaTime / scale;
			return last < 0F || now < last ? 0F : now - last;
		}

		// Reads the pointer source once and dispatches what changed.
		public static void Poll()
		{
			s_Source.Poll(s_Down);
			foreach (PointerState state in s_Pointers.Values) state.seen = false;
			LayerCamera[] cameras = null;
			foreach (UITouch touch in s_Down)
			{
				PointerState state;
				bool isNew = !s_Pointers.TryGetValue(touch.id, out state);
				if (!isNew && state.point == touch.point)
				{
					state.seen = true;
					continue;
				}
				if (isNew)
				{
					state = new PointerState();
					s_Pointers[touch.id] = state;
				}
				state.seen = true;
				state.point = touch.point;
				if (cameras == null) cameras = FindCameras();
				UIPointer pointer = Cast(cameras, touch.id, touch.point);
				state.ray = pointer.ray;
				UIControl hit = ControlAbove(pointer);
				if (isNew)
				{
					state.pressed = hit;
					if (hit != null) Send(hit, pointer, UIPointerEvent.Press);
				}
				else if (hit != null && state.pressed != null && hit == state.pressed)
				{
					Send(hit, pointer, UIPointerEvent.Move);
				}
			}
			s_Released.Clear();
			foreach (KeyValuePair<int, PointerState> entry in s_Pointers)
				if (!entry.Value.seen) s_Released.Add(entry.Key);
			foreach (int id in s_Released)
			{
				PointerState state = s_Pointers[id];
				s_Pointers.Remove(id);
				// The engine's equality: a destroyed control is null here.
				if (state.pressed == null) continue;
				if (cameras == null) cameras = FindCameras();
				UIPointer pointer = Cast(cameras, id, state.point);
				UIControl hit = ControlAbove(pointer);
				if (hit != null && hit == state.pressed) Send(hit, pointer, UIPointerEvent.Tap);
				else state.pressed.PointerLost();
			}
		}

		static void Send(UIControl control, UIPointer pointer, int code)
		{
			pointer.evt = code;
			control.ReceiveInput(pointer);
		}

		static LayerCamera[] FindCameras()
		{
			List<LayerCamera> cameras = new List<LayerCamera>(s_Cameras.Count + 1);
			foreach (LayerCamera c in s_Cameras)
				if (c.camera != null && c.camera.enabled && c.camera.gameObject.active) cameras.Add(c);
			if (s_Cameras.Count == 0)
			{
				Camera main = Camera.main;
				if (main != null) cameras.Add(new LayerCamera { camera = main, layers = -1 });
			}
			return cameras.ToArray();
		}

		// The pointer's ray through each camera against the layers it draws;
		// the nearest hit on a control wins.
		static UIPointer Cast(LayerCamera[] cameras, int id, Vector2 point)
		{
			UIPointer pointer = new UIPointer();
			pointer.touchId = id;
			pointer.screenPoint = point;
			float nearest = float.PositiveInfinity;
			foreach (LayerCamera entry in cameras)
			{
				Camera camera = entry.camera;
				if (camera == null) continue;
				Ray ray = camera.ScreenPointToRay(new Vector3(point.x, point.y, 0F));
				RaycastHit hit;
				if (!Physics.RaycastFirst(ray, out hit, camera.farClipPlane, entry.layers)) continue;
				if (FindControl(hit.transform) == null || !(hit.distance < nearest)) continue;
				nearest = hit.distance;
				pointer.ray = ray;
				pointer.hitInfo = hit;
				pointer.camera = camera;
			}
			if (pointer.camera == null && cameras.Length > 0 && cameras[0].camera != null)
				pointer.ray = cameras[0].camera.ScreenPointToRay(new Vector3(point.x, point.y, 0F));
			return pointer;
		}

		static UIControl ControlAbove(UIPointer pointer)
		{
			return pointer.camera == null ? null : FindControl(pointer.hitInfo.transform);
		}

		static UIControl FindControl(Transform t)
		{
			for (; t != null; t = t.parent)
			{
				UIControl control = t.GetComponent(typeof(UIControl)) as UIControl;
				if (control != null) return control;
			}
			return null;
		}
	}
}
