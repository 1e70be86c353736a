using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class ScreenTests
	{
		public void TestTheScreenIsAsLargeAsTheMainCamerasView()
		{
			Camera main = Camera.main;
			Check.True(Screen.width > 0 && Screen.height > 0, "a screen of some size");
			Check.Equal((float)Screen.width, main.pixelWidth, "width");
			Check.Equal((float)Screen.height, main.pixelHeight, "height");
			Check.True(Screen.orientation != iPhoneScreenOrientation.Unknown, "an orientation is shown");
			// Allowing rotations changes nothing of what the screen shows now.
			Screen.autorotateToLandscapeLeft = true;
			Screen.autorotateToLandscapeRight = true;
			Screen.autorotateToPortrait = false;
			Screen.autorotateToPortraitUpsideDown = false;
			Check.Equal((float)Screen.width, main.pixelWidth, "width after allowing rotations");
		}
	}
}
