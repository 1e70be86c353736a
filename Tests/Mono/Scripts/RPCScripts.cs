using System;
using System.Collections;
using System.Text;
using KorvoEngine;

namespace KorvoTests
{
	// Methods that other peers call, logging what arrives.
	public class RPCReceiver : MonoBehaviour
	{
		[RPC]
		void TakeAll(bool b, int i, float f, Vector3 v, Quaternion q, byte[] bytes)
		{
			StringBuilder text = new StringBuilder();
			text.Append("all:" + b + "," + i + "," + f.ToString("R") + "," + v.x + "/" + v.y + "/" + v.z + "," +
				q.x + "/" + q.y + "/" + q.z + "/" + q.w + ",");
			text.Append(bytes == null ? "null" : bytes.Length.ToString());
			foreach (byte value in bytes)
				text.Append("." + value);
			Recorder.Log(text.ToString());
		}

		[RPC]
		void TakeText(string s, int after)
		{
			string shown = s == null ? "null" : s.Length + ":" + (s.Length > 6 ? s.Substring(0, 6) : s);
			Recorder.Log("text:" + shown + ",after=" + after);
		}

		// The calls' benchmark adds each arriving argument.
		public static int s_Sum;

		[RPC]
		void TakeInt(int i) { s_Sum += i; }

		[RPC]
		void TakeDouble(double d) { Recorder.Log("double:" + d); }

		void NoAttribute(int i) { Recorder.Log("unmarked:" + i); }

		[RPC]
		void TakeNetwork(NetworkViewID id, NetworkPlayer player, NetworkMessageInfo info, int after)
		{
			Recorder.Log("net:" + id + "," + player + "," + info.timestamp + "," + info.sender + "," + info.viewID +
				",after=" + after);
		}

		void OnNetworkInstantiate(NetworkMessageInfo info)
		{
			Recorder.Log("instantiated:" + name + "," + info.timestamp + "," + info.sender + "," + info.viewID);
		}

		[RPC]
		void Fails(int i) { throw new InvalidOperationException("call failed " + i); }

		[RPC]
		IEnumerator Later(int i)
		{
			Recorder.Log("later0:" + i);
			yield return null;
			Recorder.Log("later1:" + i);
		}
	}

	// A second script with one of the first's methods.
	public class RPCSecond : MonoBehaviour
	{
		[RPC]
		void Fails(int i) { Recorder.Log("second:" + i); }
	}
}
