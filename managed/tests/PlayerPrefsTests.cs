using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class PlayerPrefsTests : IDisposable
	{
		const string kRun = "tests.run";
		static readonly string[] kTexts = { "", "plain", "Gr\u00fc\u00dfe \u2713 \ud834\udd1e", "a\0b", "lone \ud800 high",
			"lone \udc00 low", "\udc00\ud800", "%s%n 'quoted' \"q\" <x>" };

		public void Dispose()
		{
			foreach (string key in new string[] { "tests.kind", "tests.temporary" })
				PlayerPrefs.DeleteKey(key);
		}

		// Written by the first run, read by every later one: the player keeps
		// them in its preferences file between runs.
		public void TestValuesOfEveryKindSurviveARestartOfThePlayer()
		{
			if (PlayerPrefs.HasKey(kRun))
			{
				Check.Equal(-2147483648, PlayerPrefs.GetInt("tests.int.min"), "smallest int");
				Check.Equal(123456789, PlayerPrefs.GetInt("tests.int"), "int");
				Check.Equal(3.25f, PlayerPrefs.GetFloat("tests.float"), "float");
				Check.Equal(-1.0e-30f, PlayerPrefs.GetFloat("tests.float.small"), "small float");
				for (int i = 0; i < kTexts.Length; ++i)
					Check.Equal(kTexts[i], PlayerPrefs.GetString("tests.text." + i, "missing"), "text " + i);
				Check.Equal(7, PlayerPrefs.GetInt("\u043a\u043b\u044e\u0447 \u2713"), "key outside ASCII");
				Check.True(!PlayerPrefs.HasKey("tests.deleted"), "deleted before the restart");
				Console.WriteLine("Preferences: read back from the previous run " + PlayerPrefs.GetInt(kRun));
			}
			PlayerPrefs.SetIntOrRaise("tests.int.min", int.MinValue);
			PlayerPrefs.SetIntOrRaise("tests.int", 123456789);
			PlayerPrefs.SetFloatOrRaise("tests.float", 3.25f);
			PlayerPrefs.SetFloatOrRaise("tests.float.small", -1.0e-30f);
			for (int i = 0; i < kTexts.Length; ++i)
				PlayerPrefs.SetStringOrRaise("tests.text." + i, kTexts[i]);
			PlayerPrefs.SetIntOrRaise("\u043a\u043b\u044e\u0447 \u2713", 7);
			PlayerPrefs.SetStringOrRaise("tests.deleted", "gone");
			PlayerPrefs.DeleteKey("tests.deleted");
			PlayerPrefs.SetIntOrRaise(kRun, PlayerPrefs.GetInt(kRun) + 1);
		}

		public void TestGettersOfAnotherKindAnswerTheirDefault()
		{
			PlayerPrefs.SetFloatOrRaise("tests.kind", 2.5f);
			Check.Equal(-1, PlayerPrefs.GetInt("tests.kind", -1), "int of a float");
			Check.Equal("d", PlayerPrefs.GetString("tests.kind", "d"), "string of a float");
			Check.Equal(2.5f, PlayerPrefs.GetFloat("tests.kind", 0), "float");
			PlayerPrefs.SetIntOrRaise("tests.kind", 4);
			Check.Equal(-1.0f, PlayerPrefs.GetFloat("tests.kind", -1), "float of an int");
			Check.Equal(4, PlayerPrefs.GetInt("tests.kind"), "int replaces float");
			PlayerPrefs.SetStringOrRaise("tests.kind", "12");
			Check.Equal(0, PlayerPrefs.GetInt("tests.kind"), "int of a string");
			Check.Equal("12", PlayerPrefs.GetString("tests.kind"), "string");
			Check.True(PlayerPrefs.HasKey("tests.kind"), "has the key");
			PlayerPrefs.DeleteKey("tests.kind");
			Check.True(!PlayerPrefs.HasKey("tests.kind"), "deleted");
			Check.Equal("fallback \ud800", PlayerPrefs.GetString("tests.kind", "fallback \ud800"), "missing key's default");
			Check.Equal("", PlayerPrefs.GetString("tests.kind"), "missing key");
			Check.Equal("", PlayerPrefs.GetString("tests.kind", null), "a null default reads as empty");
		}

		// Keys the preferences file cannot name are refused, never folded into
		// another key.
		public void TestKeysThePreferencesCannotHoldAreRefused()
		{
			foreach (string key in new string[] { "tests.\ud800", "tests.\0nul", "\udfff" })
			{
				Check.Throws<PreferencesException>(() => PlayerPrefs.SetIntOrRaise(key, 1), "int under " + key.Length);
				Check.Throws<PreferencesException>(() => PlayerPrefs.SetFloatOrRaise(key, 1), "float under " + key.Length);
				Check.Throws<PreferencesException>(() => PlayerPrefs.SetStringOrRaise(key, "x"), "string under " + key.Length);
				Check.True(!PlayerPrefs.HasKey(key), "nothing stored");
				Check.Equal(9, PlayerPrefs.GetInt(key, 9), "default");
			}
			Check.True(!PlayerPrefs.HasKey("tests.") && !PlayerPrefs.HasKey(""), "no shorter key was written instead");
			PlayerPrefs.SetIntOrRaise("tests.temporary", 1);
			PlayerPrefs.DeleteKey("tests.\0temporary");
			Check.True(PlayerPrefs.HasKey("tests.temporary"), "a refused key deletes nothing else");
		}
	}
}
