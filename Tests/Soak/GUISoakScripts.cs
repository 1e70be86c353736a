using System;
using System.Collections;
using System.Reflection;
using KorvoEngine;

namespace KorvoSoak
{
	// A GUI method whose button texts change every frame and whose window
	// ids change every ten frames, with a laid-out area, a text field and a
	// drag area in each window; it logs what the GUI keeps at the frames it
	// is asked about.
	public class GUISoak : MonoBehaviour
	{
		int frame;
		string text = "typed";
		float value = 3;

		void Update()
		{
			frame++;
			if (frame == 2000 || frame == 20000) Report();
		}

		void OnGUI()
		{
			int f = Time.frameCount;
			GUIAutoLayout.BeginFixedArea(new Rect(0, 0, 160, 200));
			GUIAutoLayout.Button(new GUIControlContent("Button " + f));
			text = GUIAutoLayout.TextField(text);
			value = GUIAutoLayout.HorizontalSlider(value, 0, 10);
			GUIAutoLayout.EndFixedArea();
			int id = 1000 + f / 10;
			GUI.WindowControl(id, new Rect(170, 10, 140, 120), delegate(int windowID) {
				GUI.ButtonControl(new Rect(10, 30, 120, 30), "Window " + windowID + " at " + f);
				GUI.WindowDragArea(new Rect(0, 0, 140, 20));
			}, "Window " + id);
		}

		static int Count(Type type, string field)
		{
			object table = type.GetField(field, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
			if (table == null) return 0;
			return (int)table.GetType().GetProperty("Count").GetValue(table, null);
		}

		void Report()
		{
			Assembly engine = typeof(GUI).Assembly;
			Type idList = engine.GetType("KorvoEngine.IDList");
			Type layout = engine.GetType("KorvoEngine.GUILayoutEngine");
			Type windows = engine.GetType("KorvoEngine.GUIWindowList");
			object shared = typeof(GUI).GetField("sharedWindowList", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
			int sharedWindows = shared == null ? 0 : ((Hashtable)windows.GetField("windows", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(shared)).Count;
			Debug.ReportInfo("GUI soak frame " + frame + ": " + Count(idList, "stateObjects") + " states, " +
				Count(typeof(GUIUtility), "controlRects") + " rects, " + Count(layout, "scriptLayouts") + " script layouts, " +
				Count(layout, "windowLayouts") + " window layouts, " + sharedWindows + " windows; text " + text.Length);
		}
	}
}
