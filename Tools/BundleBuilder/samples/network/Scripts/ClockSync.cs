using KorvoEngine;

namespace NetworkSample
{
	// Observed by a network view: the server writes its game time and the
	// cube's angle at each send, the clients read them; each side logs the
	// pairs it sends or receives.
	public class ClockSync : MonoBehaviour
	{
		Turner turner;

		void Start()
		{
			turner = (Turner)GameObject.Find("Cube").GetComponent(typeof(Turner));
		}

		void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
		{
			float time = 0, angle = 0;
			if (stream.isWriting)
			{
				time = Time.time;
				angle = turner ? turner.angle : 0;
			}
			stream.Serialize(ref time);
			stream.Serialize(ref angle);
			Debug.ReportInfo((stream.isWriting ? "sent " : "received ") + time.ToString("R") + " " + angle.ToString("R"));
		}

		// Called through the view by the players' --net scripts; logs its
		// arguments and its sender.
		[RPC]
		void Chime(string text, int count, NetworkMessageInfo info)
		{
			Debug.ReportInfo("chime " + text + " " + count + " from " + info.sender);
		}
	}
}
