using System.Runtime.InteropServices;
using KorvoEngine;

namespace KorvoTests
{
	// A plug-in's script side that gets its answer at once: the answer is a
	// native message sent while the first one is being delivered.
	public class ImmediateAnswer : MonoBehaviour
	{
		[DllImport("__Internal")]
		private static extern void KorvoSendMessage(string objectName, string methodName, string message);

		void Login(string user)
		{
			Recorder.Log(name + ".Login:" + user);
			KorvoSendMessage("Receiver", "Ping", "logged in " + user);
		}
	}
}
