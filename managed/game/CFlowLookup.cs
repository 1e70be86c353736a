using System.Collections.Generic;
using KorvoEngine;

// Look-ups of the screen flow by name: what is not there is logged once per
// name and the step that needed it is skipped (a scene without the AR kit
// has none of its objects, and the flow passes them every screen change).
public static class CFlowLookup
{
	static readonly HashSet<string> s_Reported = new HashSet<string>();

	public static void Missing(string what)
	{
		if (s_Reported.Add(what)) Debug.ReportWarning(CGameLiterals.FlowMissing + what);
	}

	public static GameObject Find(string name)
	{
		GameObject o = GameObject.Find(name);
		if (o == null) Missing(name);
		return o;
	}

	// The component of the class named, when the object has one of that
	// class; a component of another class counts as none.
	public static T Component<T>(GameObject o, string className) where T : Component
	{
		if (o == null) return null;
		T c = o.GetComponent(className) as T;
		if (c == null) Missing(o.name + "/" + className);
		return c;
	}

	// An object's component by class name as a behaviour, to switch it.
	public static Behaviour Behaviour(GameObject o, string className)
	{
		return Component<Behaviour>(o, className);
	}

	public static void Enable(GameObject o, string className, bool enabled)
	{
		Behaviour b = Behaviour(o, className);
		if (b != null) b.enabled = enabled;
	}
}
