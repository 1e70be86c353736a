using System;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Messages by name across, up and down a hierarchy of receivers:
	//   Root
	//     Middle (its receiver disabled)
	//       Leaf
	//     Asleep (inactive)
	//       Dreamer
	public class MessageTests : IDisposable
	{
		readonly GameObject root;
		readonly GameObject middle;
		readonly GameObject leaf;
		readonly GameObject asleep;
		readonly GameObject dreamer;

		public MessageTests()
		{
			MessageReceiver.heard = "";
			root = new GameObject("Root", typeof(MessageReceiver));
			middle = new GameObject("Middle", typeof(MessageReceiver));
			leaf = new GameObject("Leaf", typeof(MessageReceiver));
			asleep = new GameObject("Asleep", typeof(MessageReceiver));
			dreamer = new GameObject("Dreamer", typeof(MessageReceiver));
			middle.transform.parent = root.transform;
			leaf.transform.parent = middle.transform;
			asleep.transform.parent = root.transform;
			dreamer.transform.parent = asleep.transform;
			((MessageReceiver)middle.GetComponent(typeof(MessageReceiver))).enabled = false;
			asleep.active = false;
		}

		public void Dispose()
		{
			Object.DestroyImmediate(root);
		}

		static string Heard()
		{
			string heard = MessageReceiver.heard;
			MessageReceiver.heard = "";
			return heard;
		}

		public void TestSendMessageReachesDisabledButNotInactiveReceivers()
		{
			root.SendMessage("Hear", 1);
			Check.Equal("Root:1", Heard(), "the game object's own script");
			middle.SendMessage("Hear", "x");
			Check.Equal("Middle:x", Heard(), "a disabled script still hears");
			asleep.SendMessage("Hear", 2);
			Check.Equal("", Heard(), "an inactive game object hears nothing");
			leaf.SendMessage("Ping");
			Check.Equal("Leaf:ping", Heard(), "without a value");
			middle.GetComponent(typeof(MessageReceiver)).SendMessage("Hear", 3);
			Check.Equal("Middle:3", Heard(), "from a component");
			root.SendMessage("NobodyHasThis", SendMessageOptions.RequireReceiver);
			root.SendMessage("NobodyHasThis", null, SendMessageOptions.DontRequireReceiver);
			asleep.SendMessage("NobodyHasThis", SendMessageOptions.RequireReceiver);
			Check.Equal("", Heard(), "no receiver is no error");
		}

		public void TestBroadcastMessageGoesDepthFirstInChildOrder()
		{
			root.BroadcastMessage("Hear", "b");
			// The inactive game object hears nothing, its active child does.
			Check.Equal("Root:b Middle:b Leaf:b Dreamer:b", Heard(), "broadcast from the root");
			middle.BroadcastMessage("Ping");
			Check.Equal("Middle:ping Leaf:ping", Heard(), "broadcast from the middle");
			asleep.BroadcastMessage("Ping", SendMessageOptions.DontRequireReceiver);
			Check.Equal("Dreamer:ping", Heard(), "broadcast from an inactive game object");
		}

		public void TestSendMessageUpwardsGoesToEachAncestorNearestFirst()
		{
			leaf.SendMessageUpwards("Hear", "u");
			Check.Equal("Leaf:u Middle:u Root:u", Heard(), "from the leaf");
			dreamer.SendMessageUpwards("Ping");
			Check.Equal("Dreamer:ping Root:ping", Heard(), "past an inactive parent");
			root.SendMessageUpwards("Ping", SendMessageOptions.RequireReceiver);
			Check.Equal("Root:ping", Heard(), "from the root");
		}

		public void TestMessagesToADestroyedGameObjectRaiseNullReference()
		{
			GameObject gone = new GameObject("gone");
			Object.DestroyImmediate(gone);
			Check.Throws<NullReferenceException>(() => gone.SendMessage("Hear"), "SendMessage");
			Check.Throws<NullReferenceException>(() => gone.BroadcastMessage("Hear"), "BroadcastMessage");
			Check.Throws<NullReferenceException>(() => gone.SendMessageUpwards("Hear"), "SendMessageUpwards");
			Check.Throws<NullReferenceException>(() => gone.active.GetHashCode(), "get_active");
		}
	}
}
