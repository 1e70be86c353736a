using KorvoEngine;

// Covers the screen with the AR kit's start-up error and a button that quits.
public class CARErrorScreen : MonoBehaviour, IInitErrorHandler
{
	public string m_Message = "";
	public bool m_ShowError = false;

	void Start()
	{
		TrackerBehaviour tracker = GetComponentTyped<TrackerBehaviour>();
		// Without a tracker there is nothing to report.
		if (tracker != null)
			tracker.RegisterInitErrorHandler(this);
	}

	public void HandleErrorCode(int errorCode)
	{
		switch (errorCode)
		{
		case -3:
			m_Message = "The camera could not be opened. Close other applications that use it and start the game again.";
			break;
		case -2:
			m_Message = "This device has no camera that the augmented-reality view can use.";
			break;
		case -1:
			m_Message = "The augmented-reality view could not start on this device.";
			break;
		}
	}

	public void HandleErrorFlag(bool errorOccurred)
	{
		m_ShowError = errorOccurred;
		if (errorOccurred)
			camera.clearFlags = 2;
	}

	// The window's rectangles for a screen of this size: label and button.
	public static Rect LabelRect(int width, int height) { return new Rect(10, 25, width - 20, height - 95); }
	public static Rect ButtonRect(int width, int height) { return new Rect(width / 2 - 75, height - 60, 150, 50); }

	void OnGUI()
	{
		if (m_ShowError)
			GUI.WindowControl(0, new Rect(0, 0, Screen.width, Screen.height), DrawWindow, "Augmented reality");
	}

	void DrawWindow(int id)
	{
		GUI.LabelControl(LabelRect(Screen.width, Screen.height), m_Message);
		if (GUI.ButtonControl(ButtonRect(Screen.width, Screen.height), "Quit"))
			Application.Quit();
	}
}
