using System;
using System.Collections;
using System.Reflection;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class KeyboardTests
	{
		// What the finaliser calls.
		static void Destroy(iPhoneKeyboard keyboard)
		{
			typeof(iPhoneKeyboard).GetMethod("Destroy", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(keyboard, null);
		}

		public void TestAKeyboardShowsItsTextAndTakesNewText()
		{
			iPhoneKeyboard keyboard = iPhoneKeyboard.ShowKeyboard("first \u2713", iPhoneKeyboardType.EmailAddress, true, false,
				false, false, "placeholder");
			Check.Equal("first \u2713", keyboard.text, "opened with");
			Check.True(!keyboard.done, "not done when opened");
			keyboard.text = "second";
			Check.Equal("second", keyboard.text, "replaced");
			keyboard.active = false;
			keyboard.active = true;
			Destroy(keyboard);
		}

		public void TestADestroyedKeyboardAnswersNeutrallyAndIsReleasedOnce()
		{
			iPhoneKeyboard keyboard = new iPhoneKeyboard("kept", iPhoneKeyboardType.Default, false, true, true, true, "");
			Destroy(keyboard);
			Check.Equal("", keyboard.text, "text after destroy");
			Check.True(!keyboard.done, "done after destroy");
			keyboard.text = "ignored";
			keyboard.active = true;
			Destroy(keyboard);
			Check.Equal("", keyboard.text, "text after a second destroy");
		}
	}

	public class DeviceSettingsTests : IDisposable
	{
		public void Dispose()
		{
			iPhoneSettings.screenOrientation = iPhoneScreenOrientation.Portrait;
			iPhoneSettings.screenCanDarken = true;
		}

		public void TestTheDeviceIsAnUnknownGenerationWithAModelName()
		{
			Check.Equal(iPhoneGeneration.Unknown, iPhoneSettings.generation, "generation of this machine");
			Check.True(iPhoneSettings.model.Length > 0, "model");
			Check.True(iPhoneSettings.internetReachability != iPhoneNetworkReachability.ReachableViaCarrierDataNetwork, "reachability");
			iPhoneSettings.screenCanDarken = false;
		}

		// The application turns the screen to the requested orientation. A
		// turn steps the player loop twice in one frame, so it waits until the
		// input probe has recorded the frames the clock checks read.
		public IEnumerator TestARequestedOrientationBecomesTheScreensOrientation()
		{
			while (InputProbe.Records.Count < InputTests.kRecordedFrames)
				yield return null;
			Check.Equal(iPhoneScreenOrientation.Portrait, iPhoneSettings.screenOrientation, "at start");
			iPhoneSettings.screenOrientation = iPhoneScreenOrientation.LandscapeLeft;
			for (int i = 0; i < 5 && iPhoneSettings.screenOrientation != iPhoneScreenOrientation.LandscapeLeft; ++i)
				yield return null;
			Check.Equal(iPhoneScreenOrientation.LandscapeLeft, iPhoneSettings.screenOrientation, "turned");
			iPhoneSettings.screenOrientation = iPhoneScreenOrientation.Portrait;
			for (int i = 0; i < 5 && iPhoneSettings.screenOrientation != iPhoneScreenOrientation.Portrait; ++i)
				yield return null;
			Check.Equal(iPhoneScreenOrientation.Portrait, iPhoneSettings.screenOrientation, "turned back");
		}
	}

	public class SystemInfoTests
	{
		// The headless OpenGL ES context renders to textures and has full
		// non-power-of-two textures.
		public void TestRenderTextureSupportFollowsTheDevice()
		{
			Check.True(SystemInfo.supportsRenderTextures, "render textures");
			Check.True(SystemInfo.supportsImageEffects, "image effects");
			Check.True(SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32), "format 0");
			for (int format = 1; format <= 3; ++format)
				Check.True(!SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format), "format " + format);
			foreach (int format in new int[] { 7, 8, 1000, -1, int.MinValue, int.MaxValue })
				Check.True(!SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format), "outside the table " + format);
		}

		public void TestLayersAreFoundByName()
		{
			Check.Equal(0, LayerMask.NameToLayer("Default"), "Default");
			Check.Equal(-1, LayerMask.NameToLayer("No Such Layer"), "unknown");
		}
	}
}
