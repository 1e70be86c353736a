using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The network name of a view: laid out as the engine's view id (level
	// prefix, id, type), so engine calls copy it as raw memory.
	[StructLayout(LayoutKind.Sequential)]
	public struct NetworkViewID
	{
		private int m_LevelPrefix;
		private int m_ID;
		private int m_Type;

		// The id no view has been given yet.
		public static NetworkViewID unassigned
		{
			get { return new NetworkViewID(); }
		}

		public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
		{
			return lhs.m_LevelPrefix == rhs.m_LevelPrefix && lhs.m_ID == rhs.m_ID && lhs.m_Type == rhs.m_Type;
		}

		public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
		{
			return !(lhs == rhs);
		}

		public override bool Equals(object other)
		{
			return other is NetworkViewID && this == (NetworkViewID)other;
		}

		public override int GetHashCode()
		{
			return m_ID ^ (m_LevelPrefix << 16) ^ (m_Type << 30);
		}

		// As the engine's logs write it.
		public override string ToString()
		{
			if (m_Type == 1)
				return "SceneID: " + (uint)m_ID + " Level Prefix: " + (uint)m_LevelPrefix;
			return "AllocatedID: " + m_ID;
		}
	}

	// A player of the session, by its player id (0 is the server; -1 none).
	[StructLayout(LayoutKind.Sequential)]
	public struct NetworkPlayer
	{
		private int m_Index;

		public NetworkPlayer(int index)
		{
			m_Index = index;
		}

		public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
		{
			return lhs.m_Index == rhs.m_Index;
		}

		public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
		{
			return lhs.m_Index != rhs.m_Index;
		}

		public override bool Equals(object other)
		{
			return other is NetworkPlayer && ((NetworkPlayer)other).m_Index == m_Index;
		}

		public override int GetHashCode()
		{
			return m_Index;
		}

		public override string ToString()
		{
			return m_Index.ToString();
		}
	}

	// What a receiver is told of a state message: its time in seconds and
	// its sending player; both are -1 on the sending side.
	[StructLayout(LayoutKind.Sequential)]
	public struct NetworkMessageInfo
	{
		private double m_TimeStamp;
		private int m_Sender;
		private NetworkViewID m_ViewID;

		public double timestamp
		{
			get { return m_TimeStamp; }
		}

		public NetworkPlayer sender
		{
			get { return new NetworkPlayer(m_Sender); }
		}

		public NetworkViewID viewID
		{
			get { return m_ViewID; }
		}
	}

	// Why a connection ended.
	public enum NetworkDisconnection
	{
		LostConnection = 20,
		Disconnected = 19
	}

	// Why a connection could not be made.
	public enum NetworkConnectionError
	{
		InternalDirectConnectFailed = -5,
		IncorrectParameters = -3,
		CreateSocketOrThreadFailure = -2,
		NoError = 0,
		ConnectionFailed = 15,
		AlreadyConnectedToServer = 16,
		TooManyConnectedPlayers = 18,
		RSAPublicKeyMismatch = 21,
		ConnectionBanned = 22,
		InvalidPassword = 23,
		NATTargetNotConnected = 69,
		NATTargetConnectionLost = 71,
		NATPunchthroughFailed = 73
	}

	// What the master server answered.
	public enum MasterServerEvent
	{
		RegistrationFailedGameType = 0,
		RegistrationFailedGameName = 1,
		RegistrationFailedNoServer = 2,
		RegistrationSucceeded = 3,
		HostListReceived = 4
	}

	// The state of an observed script, read or written in "OnSerializeNetworkView"
	// in one fixed order on both sides. The stream is bound to the engine's
	// packer only while that call runs; used afterwards it raises.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class BitStream
	{
		internal IntPtr m_Ptr;

		// The engine makes the streams.
		internal BitStream()
		{
		}

		public extern bool isReading
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public extern bool isWriting
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public void Serialize(ref bool value) { Serializeb(ref value); }
		public void Serialize(ref byte value) { Serializec(ref value); }
		public void Serialize(ref int value) { Serializei(ref value); }
		public void Serialize(ref uint value) { Serializeu(ref value); }
		public void Serialize(ref float value) { Serializef(ref value, 0.00001F); }
		public void Serialize(ref float value, float maxDelta) { Serializef(ref value, maxDelta); }
		public void Serialize(ref Vector3 value) { Serializev(ref value, 0.00001F); }
		public void Serialize(ref Vector3 value, float maxDelta) { Serializev(ref value, maxDelta); }
		public void Serialize(ref Quaternion value) { Serializeq(ref value, 0.0001F); }
		public void Serialize(ref Quaternion value, float maxDelta) { Serializeq(ref value, maxDelta); }
		public void Serialize(ref NetworkViewID value) { Serializen(ref value); }
		// The array's bytes; its length is what both sides agree on.
		public void Serialize(byte[] value) { Serializes(value); }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializeb(ref bool value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializec(ref byte value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializei(ref int value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializeu(ref uint value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializef(ref float value, float maxDelta);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializev(ref Vector3 value, float maxDelta);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializeq(ref Quaternion value, float maxDelta);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializen(ref NetworkViewID value);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Serializes(byte[] value);
	}

	// Makes one component of its game object known on the network. Scripts
	// find it; the networking itself is driven by the engine.
	public class NetworkView : Behaviour
	{
	}
}
