using KorvoEngine;

// Registers with the tracker on its object and ignores its events.
public class CTrackerHandler : MonoBehaviour, ITrackerEventHandler
{
	void Start()
	{
		TrackerBehaviour tracker = GetComponentTyped<TrackerBehaviour>();
		if (tracker != null)
			tracker.RegisterTrackerEventHandler(this);
	}

	public void OnTrackablesUpdated()
	{
	}
}
