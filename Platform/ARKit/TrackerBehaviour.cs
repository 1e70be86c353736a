using System.Collections.Generic;
using KorvoEngine;

// The tracker on the AR camera. At its first frame (when every script's
// start-up has run and registered its handlers) it starts the camera and the
// tracker (again after each stop), or hands a start-up error to the initialisation-error handlers,
// code first, then the flag; with no handler it logs a line and quits. Each
// frame after that it has the kit draw the camera picture into the video
// background's texture (when the camera has one), places the trackables
// where the camera sees them, tells them their status and then tells its
// event handlers.
public class TrackerBehaviour : MonoBehaviour
{
	readonly List<IInitErrorHandler> m_InitErrorHandlers = new List<IInitErrorHandler>();
	readonly List<ITrackerEventHandler> m_TrackerEventHandlers = new List<ITrackerEventHandler>();
	bool m_Checked;
	bool m_Running;
	ARKitNative.TrackableData[] m_Data = new ARKitNative.TrackableData[1];

	public bool IsRunning { get { return m_Running; } }

	public void RegisterInitErrorHandler(IInitErrorHandler handler)
	{
		if (handler != null && !m_InitErrorHandlers.Contains(handler))
			m_InitErrorHandlers.Add(handler);
	}

	public void RegisterTrackerEventHandler(ITrackerEventHandler handler)
	{
		if (handler != null && !m_TrackerEventHandlers.Contains(handler))
			m_TrackerEventHandlers.Add(handler);
	}

	public bool UnregisterTrackerEventHandler(ITrackerEventHandler handler)
	{
		return m_TrackerEventHandlers.Remove(handler);
	}

	static bool IsDead(object handler)
	{
		Object engineObject = handler as Object;
		return engineObject is Object && engineObject == null;
	}

	void StartUp()
	{
		m_Checked = true;
		int code = ARKitNative.getInitErrorCode();
		if (code < 0)
		{
			if (m_InitErrorHandlers.Count == 0)
			{
				Debug.ReportError("The AR tracker failed to start (error " + code + ") and nothing handles it: quitting.");
				Application.Quit();
				return;
			}
			foreach (IInitErrorHandler handler in m_InitErrorHandlers.ToArray())
			{
				if (IsDead(handler))
					continue;
				handler.HandleErrorCode(code);
				handler.HandleErrorFlag(true);
			}
			return;
		}
		ARKitNative.cameraDeviceInitCamera();
		ARKitNative.cameraDeviceStartCamera();
		m_Running = ARKitNative.startTracker() != 0;
	}

	void Update()
	{
		if (!m_Checked)
			StartUp();
		if (!m_Running)
			return;
		int count = ARKitNative.getNumTrackables();
		if (count < 1 || count > 64)
			return;
		if (m_Data.Length != count)
			m_Data = new ARKitNative.TrackableData[count];
		// The picture goes to the camera's video background, when it has one.
		VideoBackgroundBehaviour background = GetComponent(typeof(VideoBackgroundBehaviour)) as VideoBackgroundBehaviour;
		Texture2D picture = null;
		if (background != null && ARKitNative.cameraDeviceGetNumVideoModes() > 0)
		{
			ARKitNative.VideoMode mode = new ARKitNative.VideoMode();
			ARKitNative.cameraDeviceGetVideoMode(0, ref mode);
			if (mode.width > 0 && mode.height > 0 && mode.width <= 4096 && mode.height <= 4096)
				picture = background.Picture(mode.width, mode.height);
		}
		ARKitNative.updateQCAR(null, 0, m_Data, picture != null ? picture.GetInstanceID() : 0, 1);
		if (picture != null)
			background.PictureUpdated();
		Transform eye = transform;
		foreach (Object found in Object.FindObjectsOfType(typeof(TrackableBehaviour)))
		{
			TrackableBehaviour trackable = found as TrackableBehaviour;
			if (trackable == null)
				continue;
			int id = ARKitNative.trackableGetId(trackable.TrackableName);
			TrackableBehaviour.Status status = TrackableBehaviour.Status.NotFound;
			for (int i = 0; i < m_Data.Length; ++i)
			{
				if (m_Data[i].id != id || id < 0)
					continue;
				status = (TrackableBehaviour.Status)m_Data[i].status;
				if (status == TrackableBehaviour.Status.Detected || status == TrackableBehaviour.Status.Tracked)
				{
					trackable.transform.position = eye.TransformPoint(new Vector3(m_Data[i].px, m_Data[i].py, m_Data[i].pz));
					trackable.transform.rotation = eye.rotation * new Quaternion(m_Data[i].qx, m_Data[i].qy, m_Data[i].qz, m_Data[i].qw);
				}
			}
			trackable.OnTrackerUpdate(status);
			if (this == null)
				return;
		}
		foreach (ITrackerEventHandler handler in m_TrackerEventHandlers.ToArray())
		{
			if (!IsDead(handler))
				handler.OnTrackablesUpdated();
		}
	}

	// Stops the tracker and takes the picture away; the next frame the
	// behaviour is enabled in starts them again.
	public void StopTracker()
	{
		if (m_Running)
			ARKitNative.stopTracker();
		m_Running = false;
		m_Checked = false;
		VideoBackgroundBehaviour background = GetComponent(typeof(VideoBackgroundBehaviour)) as VideoBackgroundBehaviour;
		if (background != null)
			background.PictureStopped();
	}

	void OnDisable()
	{
		StopTracker();
	}
}
