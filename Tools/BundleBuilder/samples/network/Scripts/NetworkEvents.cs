using KorvoEngine;

namespace NetworkSample
{
	// Logs the network messages every game object receives.
	public class NetworkEvents : MonoBehaviour
	{
		void OnPlayerConnected(NetworkPlayer player) { Debug.ReportInfo("OnPlayerConnected " + player); }
		void OnPlayerDisconnected(NetworkPlayer player) { Debug.ReportInfo("OnPlayerDisconnected " + player); }
		void OnConnectedToServer() { Debug.ReportInfo("OnConnectedToServer"); }
		void OnDisconnectedFromServer(NetworkDisconnection why) { Debug.ReportInfo("OnDisconnectedFromServer " + (int)why); }
		void OnFailedToConnect(NetworkConnectionError error) { Debug.ReportInfo("OnFailedToConnect " + (int)error); }
	}
}
