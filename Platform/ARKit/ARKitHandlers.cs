// The handler interfaces of the AR kit's behaviours.

// Told by a trackable behaviour whenever its status changes.
public interface ITrackableEventHandler
{
	void HandleTrackableStatus(TrackableBehaviour.Status previousStatus, TrackableBehaviour.Status newStatus);
}

// Told by the tracker after each frame's trackables are updated.
public interface ITrackerEventHandler
{
	void OnTrackablesUpdated();
}

// Told once, code first, when the tracker fails to start.
public interface IInitErrorHandler
{
	void HandleErrorCode(int errorCode);
	void HandleErrorFlag(bool errorOccurred);
}
