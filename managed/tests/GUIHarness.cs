using System;
using System.Collections;
using System.Reflection;
using KorvoEngine;

namespace KorvoEngineTests
{
	// A behaviour with a GUI method: the GUI manager gives it a control-id
	// list of its own, which it hands to the test; Body (when set) runs in
	// its real passes.
	public class GUIProbe : MonoBehaviour
	{
		public IDList list;
		public int passes;
		public Action body;

		void OnGUI()
		{
			if (list == null)
				list = (IDList)typeof(GUIUtility).GetField("currentIDList", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
			++passes;
			if (body != null) body();
		}
	}

	// GUI passes run by a test over a fresh control-id list: each pass is
	// one event given to the managed GUI as the GUI manager would give it.
	public sealed class GUIHarness : IDisposable
	{
		public GameObject holder;
		public GUIProbe probe;
		public IDList list { get { return probe.list; } }
		public int instanceID { get { return probe.GetInstanceID(); } }

		// Yield its steps: the probe's first repaint hands over its list.
		public IEnumerable Open()
		{
			holder = new GameObject("GUI Harness");
			probe = holder.AddComponentTyped<GUIProbe>();
			for (int i = 0; i < 5 && probe.list == null; ++i) yield return null;
			Check.True(probe.list != null, "the probe's GUI pass handed over its id list");
			Reset();
		}

		// Clears what one test's presses leave behind.
		public static void Reset()
		{
			Set(typeof(GUIUtility), "pressedControl", 0);
			Set(typeof(GUIUtility), "keyboardControl", 0);
			Set(typeof(GUI), "focusedWindowID", -1);
			Set(typeof(GUI), "repeatScrollerID", 0);
			Set(typeof(GUI), "keyboardTextControlID", -1);
			ApiClock.source = null;
			CopyBuffer.Install(null, null);
			GUITextEditState.compositionSource = null;
		}

		public static void Set(Type type, string field, object value)
		{
			type.GetField(field, BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public).SetValue(null, value);
		}

		public static T Get<T>(Type type, string field)
		{
			return (T)type.GetField(field, BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public).GetValue(null);
		}

		public static T Field<T>(object target, string field)
		{
			return (T)target.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public).GetValue(target);
		}

		public static void SetField(object target, string field, object value)
		{
			target.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public).SetValue(target, value);
		}

		public static int pressed
		{
			get { return GUIUtility.GetPressedControl(); }
			set { GUIUtility.SetPressedControl(value); }
		}

		// One pass without automatic layout; the event as it ends.
		public Event Pass(EventType type, Vector2 mouse, Action body)
		{
			return Pass(new Event(type, mouse), body, false);
		}

		public Event Pass(Event e, Action body, bool layout)
		{
			GUIUtility.BeginGUI(e, 0, instanceID, layout, list);
			try
			{
				body();
			}
			catch (Exception exception)
			{
				if (GUIUtility.EndGUIFromException(exception)) return e;
				GUIUtility.EndGUIFromException(new GUIExitException());
				throw;
			}
			GUIUtility.EndGUI(layout ? 1 : 0, 0, list);
			return e;
		}

		// A layout pass followed by the event itself, as every delivery goes.
		public Event Deliver(EventType type, Vector2 mouse, Action body)
		{
			Pass(new Event(EventType.Layout, mouse), body, true);
			return Pass(new Event(type, mouse), body, true);
		}

		public void Dispose()
		{
			Reset();
			if (holder != null) KorvoEngine.Object.DestroyImmediate(holder);
		}
	}
}
