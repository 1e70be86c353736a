using KorvoEngine;

// Shows everything below the printed target while the AR kit sees it
// (detected or tracked) and hides it otherwise. Without a trackable on the
// object nothing is registered and the content stays hidden.
public class CTrackableHandler : MonoBehaviour, ITrackableEventHandler
{
	public TrackableBehaviour m_Trackable;
	// What the last show or hide did.
	public bool m_ContentShown;

	// True when an enabled handler at or above t keeps its content hidden:
	// scripts below the target that switch their own renderers on (the cube's
	// faces) ask it first.
	public static bool HidesContentOf(Transform t)
	{
		CTrackableHandler handler = Above(t);
		return handler != null && handler.enabled && !handler.m_ContentShown;
	}

	// The handler at or nearest above t, or null.
	public static CTrackableHandler Above(Transform t)
	{
		for (Transform at = t; at != null; at = at.parent)
		{
			CTrackableHandler handler = at.GetComponent(typeof(CTrackableHandler)) as CTrackableHandler;
			if (handler != null)
				return handler;
		}
		return null;
	}

	void Start()
	{
		m_Trackable = GetComponentTyped<TrackableBehaviour>();
		if (m_Trackable != null)
			m_Trackable.RegisterTrackableEventHandler(this);
		HideTrackedContent();
	}

	public void HandleTrackableStatus(TrackableBehaviour.Status previousStatus, TrackableBehaviour.Status newStatus)
	{
		if (newStatus == TrackableBehaviour.Status.Detected || newStatus == TrackableBehaviour.Status.Tracked)
			ShowTrackedContent();
		else
			HideTrackedContent();
	}

	string TrackableName()
	{
		return m_Trackable != null ? m_Trackable.TrackableName : gameObject.name;
	}

	void SetRenderers(bool on)
	{
		foreach (Renderer shown in GetComponentsInSubtreeTyped<Renderer>(true))
			shown.enabled = on;
	}

	public void ShowTrackedContent()
	{
		m_ContentShown = true;
		SetRenderers(true);
		Debug.ReportInfo("Trackable " + TrackableName() + " found");
	}

	public void HideTrackedContent()
	{
		m_ContentShown = false;
		SetRenderers(false);
		Debug.ReportInfo("Trackable " + TrackableName() + " lost");
	}
}
