using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class QualitySettingsTests
	{
		public void TestThePixelLightCountOfTheCurrentLevelReadsBack()
		{
			int saved = QualitySettings.pixelLightCount;
			try
			{
				QualitySettings.pixelLightCount = saved + 3;
				Check.Equal(saved + 3, QualitySettings.pixelLightCount, "as set");
			}
			finally
			{
				QualitySettings.pixelLightCount = saved;
			}
		}
	}
}
