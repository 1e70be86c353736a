using System;
using KorvoEngine;

namespace KorvoTests
{
	// The state a network test script sends or receives, in one fixed order:
	// an int, a float (tolerance 0.01), a vector, a rotation and a view id.
	public class NetworkState : MonoBehaviour
	{
		public int count = 7;
		public float angle = 1.5F;
		public Vector3 place = new Vector3(1, 2, 3);
		public Quaternion turn = new Quaternion(0, 0.6F, 0, 0.8F);
		public NetworkViewID id;
		public static BitStream s_Kept;
		public static bool s_Throw;

		protected void Visit(BitStream stream)
		{
			s_Kept = stream;
			stream.Serialize(ref count);
			stream.Serialize(ref angle, 0.01F);
			stream.Serialize(ref place);
			stream.Serialize(ref turn);
			stream.Serialize(ref id);
			if (stream.isReading)
				Recorder.Log(Describe());
			if (s_Throw)
				throw new InvalidOperationException("serializer failed");
		}

		public string Describe()
		{
			return count + " " + angle + " " + place.x + "," + place.y + "," + place.z + " " + turn.y + "," + turn.w +
				" " + id;
		}

		public static void SetThrow(bool value)
		{
			s_Throw = value;
		}

		// Any use of the stream kept from the last call.
		public static string UseKeptStream()
		{
			try
			{
				int value = 0;
				s_Kept.Serialize(ref value);
				return "no exception";
			}
			catch (Exception e)
			{
				return e.GetType().Name;
			}
		}
	}

	// The one-parameter form.
	public class NetworkStateOne : NetworkState
	{
		void OnSerializeNetworkView(BitStream stream)
		{
			Recorder.Log("one " + (stream.isWriting ? "writing" : "reading") + " " + stream.isReading);
			Visit(stream);
		}
	}

	// The two-parameter form; writes its own view's id from the message info.
	public class NetworkStateTwo : NetworkState
	{
		void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
		{
			Recorder.Log("two " + (stream.isWriting ? "writing" : "reading") + " " + info.timestamp + " " + info.sender);
			if (stream.isWriting)
				id = info.viewID;
			Visit(stream);
		}
	}

	// Destroys the game object "two" and its own, views included, while it
	// is serialized.
	public class NetworkDoomed : MonoBehaviour
	{
		void OnSerializeNetworkView(BitStream stream)
		{
			Recorder.Log("destroying");
			DestroyImmediate(GameObject.Find("two"));
			DestroyImmediate(gameObject);
		}
	}

	// The network messages with their parameter types.
	public class NetworkEvents : MonoBehaviour
	{
		void OnPlayerConnected(NetworkPlayer player) { Recorder.Log("connected " + player); }
		void OnServerInitialized(NetworkPlayer player) { Recorder.Log("server " + player); }
		void OnDisconnectedFromServer(NetworkDisconnection why) { Recorder.Log("disconnected " + why + " " + (int)why); }
		void OnFailedToConnect(NetworkConnectionError error) { Recorder.Log("failed " + error + " " + (int)error); }
		void OnMasterServerEvent(MasterServerEvent what) { Recorder.Log("master " + what); }
		void OnConnectedToServer() { Recorder.Log("connected to server"); }

		public string ViewName()
		{
			NetworkView view = gameObject.networkView;
			return view ? view.GetType().Name + " on " + view.gameObject.name : "null";
		}
	}
}
