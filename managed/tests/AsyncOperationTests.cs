using System;
using System.Collections;
using KorvoEngine;

namespace KorvoEngineTests
{
	// Operation objects that a script made itself have no engine operation.
	public class AsyncOperationTests
	{
		public void TestOperationsMadeWithNewRaiseInsteadOfReadingNoOperation()
		{
			Check.Throws<NullReferenceException>(() => new AsyncOperation().isDone.GetHashCode(),
				"The AsyncOperation was not made by the engine.", "isDone");
			Check.Throws<NullReferenceException>(() => new AssetBundleCreateRequest().isDone.GetHashCode(),
				"The AsyncOperation was not made by the engine.", "isDone of a bundle request");
			Check.Throws<NullReferenceException>(() => new AssetBundleCreateRequest().assetBundle.GetHashCode(),
				"The AssetBundleCreateRequest was not made by the engine.", "assetBundle");
		}

		public IEnumerator TestTheirFinalisersDoNothing()
		{
			for (int i = 0; i < 100; ++i)
			{
				new AsyncOperation();
				new AssetBundleCreateRequest();
			}
			GC.Collect();
			GC.WaitForPendingFinalizers();
			yield return null;
			GC.Collect();
			yield return null;
		}
	}
}
