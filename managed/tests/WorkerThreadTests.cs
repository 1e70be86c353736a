using System;
using System.Collections;
using System.Threading;
using KorvoEngine;

namespace KorvoEngineTests
{
	// An exception that nothing catches on a thread of the script's own is
	// logged and ends that thread only; the game goes on.
	public class WorkerThreadTests
	{
		public IEnumerator TestAnUnhandledExceptionEndsOnlyItsThread()
		{
			bool after = false;
			Thread worker = new Thread(() =>
			{
				throw new InvalidOperationException("worker thread failure on purpose");
#pragma warning disable 0162
				after = true;
#pragma warning restore 0162
			});
			worker.Start();
			Check.True(worker.Join(10000), "the thread ended");
			Check.True(!after, "nothing after the throw ran");
			yield return null;
			yield return null;
			Check.True(Time.frameCount > 0, "frames go on");
		}
	}
}
