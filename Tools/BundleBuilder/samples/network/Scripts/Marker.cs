using KorvoEngine;

namespace NetworkSample
{
	// On the prefab the network manager lists: logs each network
	// instantiation of it with its sender and position.
	public class Marker : MonoBehaviour
	{
		void OnNetworkInstantiate(NetworkMessageInfo info)
		{
			Vector3 p = transform.position;
			Debug.ReportInfo("OnNetworkInstantiate from " + info.sender + " at " + p.x.ToString("R") + " " +
			                 p.y.ToString("R") + " " + p.z.ToString("R"));
		}
	}
}
