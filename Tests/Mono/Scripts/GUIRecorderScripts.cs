using KorvoEngine;

namespace KorvoTests
{
	// Logs each GUI pass with its game object's name and the event's type,
	// sits at its own depth and uses one event type when asked.
	public class GUIRecorder : MonoBehaviour
	{
		public int depth;
		public int useType = -1;
		public bool destroyItself;

		void OnGUI()
		{
			GUI.depth = depth;
			Event e = Event.currentEvent;
			int type = (int)e.rawType;
			int id = GUIUtility.AllocateControlID(0);
			Recorder.Log(name + ":" + type + (id > 0 ? "" : "!"));
			if (type == useType) e.MarkUsed();
			if (destroyItself && type == 0) Object.DestroyImmediate(this);
		}
	}
}

namespace KorvoTests
{
	// Fifty laid-out buttons a pass, for the GUI's benchmark; Empty is its
	// reference call.
	public class GUIButtons : KorvoEngine.MonoBehaviour
	{
		static readonly KorvoEngine.GUIControlContent s_Content = new KorvoEngine.GUIControlContent("");
		public int clicks;

		void OnGUI()
		{
			for (int i = 0; i < 50; ++i)
				if (KorvoEngine.GUIAutoLayout.Button(s_Content)) ++clicks;
		}

		public void Empty() {}
	}
}
