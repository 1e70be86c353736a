using System;
using KorvoEngine;

// Receives the Facebook answers that the native side queues as messages to
// the object named "FacebookManager" and raises them as events.
public class FacebookManager : MonoBehaviour
{
	public const string ObjectName = "FacebookManager";

	static FacebookManager s_Instance;

	public static event Action loginSucceededEvent;
	public static event Action<string> loginFailedEvent;
	public static event Action loggedOutEvent;
	public static event Action<string> usernameReceivedEvent;
	public static event Action postSucceededEvent;
	public static event Action<string> postFailedEvent;
	public static event Action<string> friendsLoadedEvent;
	public static event Action<string> requestFailedEvent;

	public static void Ensure()
	{
		if (s_Instance != null) return;
		s_Instance = KorvoEngine.Object.FindFirstObjectOfType(typeof(FacebookManager)) as FacebookManager;
		if (s_Instance != null) return;
		GameObject o = new GameObject(ObjectName);
		s_Instance = o.AddComponent(typeof(FacebookManager)) as FacebookManager;
		Application.DontDestroyOnLoad(o);
	}

	void loginSucceeded(string empty)
	{
		if (loginSucceededEvent != null) loginSucceededEvent();
	}

	void loginFailed(string error)
	{
		if (loginFailedEvent != null) loginFailedEvent(error);
	}

	void loggedOut(string empty)
	{
		if (loggedOutEvent != null) loggedOutEvent();
	}

	void usernameReceived(string name)
	{
		if (usernameReceivedEvent != null) usernameReceivedEvent(name);
	}

	void postSucceeded(string empty)
	{
		if (postSucceededEvent != null) postSucceededEvent();
	}

	void postFailed(string error)
	{
		if (postFailedEvent != null) postFailedEvent(error);
	}

	void requestFailed(string error)
	{
		if (requestFailedEvent != null) requestFailedEvent(error);
	}

	void friendsLoaded(string json)
	{
		if (friendsLoadedEvent != null) friendsLoadedEvent(json);
	}
}
