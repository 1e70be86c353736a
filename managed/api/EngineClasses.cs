using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// Wrappers of engine classes whose members come with their bindings; the
	// scripting host maps engine class ids to them by name.
	public partial class Texture : Object
	{
	}

	// Managed classes that own a native record: its address is their first
	// field.
	// The native record is released on the main thread after the finaliser
	// has queued it; a running coroutine outlives its managed object.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class Coroutine : YieldInstruction
	{
		internal IntPtr m_Ptr;
		private Coroutine() {}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void ReleaseCoroutine();

		~Coroutine()
		{
			ReleaseCoroutine();
		}
	}

	[StructLayout(LayoutKind.Sequential)]
	public class AsyncOperation : YieldInstruction
	{
		internal IntPtr m_Ptr;

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void InternalDestroy();

		~AsyncOperation()
		{
			InternalDestroy();
		}

		// Raises NullReferenceException for an object the engine did not make.
		public extern bool isDone
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}

	[StructLayout(LayoutKind.Sequential)]
	public sealed class AssetBundleRequest : AsyncOperation
	{
		internal IntPtr m_AssetBundle;
		internal IntPtr m_Path;
		internal IntPtr m_Type;
	}

	public sealed class AssetBundleCreateRequest : AsyncOperation
	{
		// Null until the bundle exists.
		public extern AssetBundle assetBundle
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}

	public enum LogType
	{
		Error = 0,
		Assert = 1,
		Warning = 2,
		Log = 3,
		Exception = 4,
	}
}
