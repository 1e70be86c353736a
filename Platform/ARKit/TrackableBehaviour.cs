using System.Collections.Generic;
using KorvoEngine;

// A printed target the tracker looks for: named as the kit knows it, placed
// by the tracker where the AR camera sees it, and telling its handlers of
// every change of status.
public class TrackableBehaviour : MonoBehaviour
{
	public enum Status { Unknown = 0, Undefined = 1, NotFound = 2, Detected = 3, Tracked = 4 }

	public string m_TrackableName = "Target";

	Status m_Status = Status.Unknown;
	readonly List<ITrackableEventHandler> m_Handlers = new List<ITrackableEventHandler>();

	public string TrackableName { get { return m_TrackableName; } }
	public Status CurrentStatus { get { return m_Status; } }

	public void RegisterTrackableEventHandler(ITrackableEventHandler handler)
	{
		if (handler != null && !m_Handlers.Contains(handler))
			m_Handlers.Add(handler);
	}

	public bool UnregisterTrackableEventHandler(ITrackableEventHandler handler)
	{
		return m_Handlers.Remove(handler);
	}

	// The tracker's word for this frame. A handler may destroy anything, this
	// behaviour included: the walk goes over a copy and skips dead handlers.
	public void OnTrackerUpdate(Status newStatus)
	{
		Status previous = m_Status;
		if (newStatus == previous)
			return;
		m_Status = newStatus;
		foreach (ITrackableEventHandler handler in m_Handlers.ToArray())
		{
			Object engineObject = handler as Object;
			if (engineObject is Object && engineObject == null)
				continue;
			handler.HandleTrackableStatus(previous, newStatus);
		}
	}
}
