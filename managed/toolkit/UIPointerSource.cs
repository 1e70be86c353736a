using System.Collections.Generic;
using KorvoEngine;

namespace KorvoToolkit
{
	// One pointer that is down: its id and screen point.
	public struct UITouch
	{
		public int id;
		public Vector2 point;

		public UITouch(int id, Vector2 point)
		{
			this.id = id;
			this.point = point;
		}
	}

	// Where the toolkit reads its pointers: once a frame, every pointer that
	// is down. A pointer that was down and is missing has been released.
	public interface IUIPointerSource
	{
		// Fills pointers (cleared first) with the pointers down now.
		void Poll(List<UITouch> pointers);
	}

	// The device's pointers: the touches that have not ended, or, without a
	// touch, the mouse's first button (pointer id -1).
	public class UIDevicePointers : IUIPointerSource
	{
		public void Poll(List<UITouch> pointers)
		{
			pointers.Clear();
			int count = Input.touchCount;
			for (int i = 0; i < count; ++i)
			{
				Touch touch = Input.GetTouch(i);
				if (touch.touchPhase == TouchPhase.Ended || touch.touchPhase == TouchPhase.Canceled) continue;
				pointers.Add(new UITouch(touch.touchId, touch.screenPoint));
			}
			if (count == 0 && Input.GetMouseButton(0))
			{
				Vector3 mouse = Input.mousePosition;
				pointers.Add(new UITouch(-1, new Vector2(mouse.x, mouse.y)));
			}
		}
	}

	// Pointers fed by a program (tests, replays): each Feed queues one frame's
	// set of pointers that are down; every poll takes the next queued frame,
	// and once the queue is empty the last frame's pointers stay down.
	public class UIFedPointers : IUIPointerSource
	{
		readonly Queue<UITouch[]> m_Frames = new Queue<UITouch[]>();
		UITouch[] m_Current = new UITouch[0];

		public void Feed(params UITouch[] down)
		{
			m_Frames.Enqueue(down == null ? new UITouch[0] : (UITouch[])down.Clone());
		}

		// A frame with no pointer down.
		public void FeedNone() { Feed(new UITouch[0]); }

		public int Queued { get { return m_Frames.Count; } }

		public void Poll(List<UITouch> pointers)
		{
			if (m_Frames.Count > 0) m_Current = m_Frames.Dequeue();
			pointers.Clear();
			pointers.AddRange(m_Current);
		}
	}
}
