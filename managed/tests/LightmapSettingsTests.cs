using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class LightmapSettingsTests
	{
		public void TestANullListOrANullEntryIsANullReference()
		{
			NullReferenceException e = Check.Throws<NullReferenceException>(() => LightmapSettings.lightmaps = null,
			                                                                 "a null array");
			Check.Equal("", e.Message, "the message");
			LightmapData[] withHole = {new LightmapData(), null};
			e = Check.Throws<NullReferenceException>(() => LightmapSettings.lightmaps = withHole, "a null element");
			Check.Equal("", e.Message, "the message for the element");
			// A list of empty entries is taken as it is.
			LightmapSettings.lightmaps = new LightmapData[] {new LightmapData()};
			LightmapSettings.lightmaps = new LightmapData[0];
		}
	}
}
