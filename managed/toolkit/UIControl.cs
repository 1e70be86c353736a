using System.Collections.Generic;
using KorvoEngine;

namespace KorvoToolkit
{
	// The pointer codes a control's input delegates receive.
	public static class UIPointerEvent
	{
		public const int Press = 1;
		public const int Tap = 3;
		// The held pointer moved while over the control it pressed.
		public const int Move = 7;
	}

	// One input event on a control: its code, the pointer's screen point and
	// the hit of the pointer's ray (its transform is the touched object).
	public class UIPointer
	{
		public int evt;
		public int touchId;
		public Vector2 screenPoint;
		public Ray ray;
		public RaycastHit hitInfo;
		// The camera whose ray found the control.
		public Camera camera;
	}

	public delegate void UIInputDelegate(UIPointer pointer);
	public delegate void UIValueChangedDelegate(IUIObject control);

	// What every control offers the game: input and value-changed delegates
	// and hiding.
	public interface IUIObject
	{
		void AddInputDelegate(UIInputDelegate handler);
		void RemoveInputDelegate(UIInputDelegate handler);
		void AddValueChangedDelegate(UIValueChangedDelegate handler);
		void RemoveValueChangedDelegate(UIValueChangedDelegate handler);
		// True hides the control and its parts (their renderers) and keeps
		// input off it; false shows them again.
		void Hide(bool hide);
		bool IsHidden();
		GameObject gameObject { get; }
	}

	// A control: a sprite that takes pointer input. A pointer's ray that hits
	// a collider of the control's object or of any part beneath it reaches the
	// nearest control above the hit. Delegates registered during a dispatch
	// are called from the next event on; the list is copied per dispatch, so
	// a delegate may remove itself or destroy the control.
	public class UIControl : UISprite, IUIObject
	{
		readonly List<UIInputDelegate> m_InputDelegates = new List<UIInputDelegate>();
		readonly List<UIValueChangedDelegate> m_ChangeDelegates = new List<UIValueChangedDelegate>();
		bool m_Hidden;

		public void AddInputDelegate(UIInputDelegate handler)
		{
			if (handler != null) m_InputDelegates.Add(handler);
		}

		public void RemoveInputDelegate(UIInputDelegate handler) { m_InputDelegates.Remove(handler); }

		public void AddValueChangedDelegate(UIValueChangedDelegate handler)
		{
			if (handler != null) m_ChangeDelegates.Add(handler);
		}

		public void RemoveValueChangedDelegate(UIValueChangedDelegate handler) { m_ChangeDelegates.Remove(handler); }

		public virtual void Hide(bool hide)
		{
			m_Hidden = hide;
			SetRenderersBelow(transform, !hide);
		}

		public bool IsHidden() { return m_Hidden; }

		// Whether input reaches the control at all (hidden or disabled ones take none).
		public virtual bool TakesInput { get { return !m_Hidden; } }

		// The toolkit's input entry: the control's own reaction, then the delegates.
		public void ReceiveInput(UIPointer pointer)
		{
			if (!TakesInput) return;
			OnPointer(pointer);
			if (m_InputDelegates.Count == 0 || this == null) return;
			UIInputDelegate[] handlers = m_InputDelegates.ToArray();
			foreach (UIInputDelegate handler in handlers) handler(pointer);
		}

		// What the control itself does with an event before the delegates see it.
		protected virtual void OnPointer(UIPointer pointer) {}

		// Whether the control's own object takes the pointer's rays (else its parts do).
		protected virtual bool HasOwnCollider { get { return true; } }

		// The pointer that pressed the control was released off it.
		internal virtual void PointerLost() {}

		// Besides the sprite, a control needs a collider for the pointer's
		// rays: a box of its quad's size is added when it has none.
		protected override void Awake()
		{
			base.Awake();
			if (HasOwnCollider && collider == null)
			{
				BoxCollider box = gameObject.AddComponent(typeof(BoxCollider)) as BoxCollider;
				if (box != null) box.size = new Vector3(width, height, 0.1F);
			}
			UIManager.Ensure();
		}

		protected void ValueChanged()
		{
			if (m_ChangeDelegates.Count == 0) return;
			UIValueChangedDelegate[] handlers = m_ChangeDelegates.ToArray();
			foreach (UIValueChangedDelegate handler in handlers) handler(this);
		}

		static void SetRenderersBelow(Transform root, bool visible)
		{
			// An explicit stack: deep part trees are not walked by recursion.
			Stack<Transform> open = new Stack<Transform>();
			open.Push(root);
			while (open.Count > 0)
			{
				Transform t = open.Pop();
				Renderer r = t.renderer;
				if (r != null) r.enabled = visible;
				int count = t.childCount;
				for (int i = 0; i < count; ++i) open.Push(t.GetChild(i));
			}
		}
	}
}
