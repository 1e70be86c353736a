using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The main-menu flow by fed taps over the fixture menu, the options page,
	// the option sliders of both menus and the score tables.
	public class MenuFlowTests : IDisposable
	{
		MenuFixture f;
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			if (f != null) f.Dispose();
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		const string PlayRequested = "Screen 2 requested";

		IEnumerator TapOn(int page, string name)
		{
			Check.Equal(page, f.menu.GetPageNumber(), "on page " + page + " to tap " + name);
			for (IEnumerator e = f.Tap(f.ButtonOn(page, name).transform); e.MoveNext(); ) yield return e.Current;
		}

		IEnumerator Settle()
		{
			for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
		}

		public IEnumerator TestEachButtonToItsEffect()
		{
			f = new MenuFixture();
			f.menu.Init();
			for (IEnumerator e = TapOn(0, "Kind Moves"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(2, f.mode.m_Variant, "the moves kind's variant");
			Check.Equal("Kind Moves", GameObject.Find(CMenuLiterals.PreviewName).renderer.sharedMaterial.name, "its preview");
			Check.True(f.Logged("Kind Moves"), "the case logs its button");
			Check.Equal(1, f.menu.GetPageNumber(), "the kind page");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;

			for (IEnumerator e = TapOn(1, "Leaderboard"); e.MoveNext(); ) yield return e.Current;
			Check.True(f.Logged("Leaderboard"), "leaderboard tapped");
			for (IEnumerator e = TapOn(1, "Achievements"); e.MoveNext(); ) yield return e.Current;
			Check.True(f.Logged("Achievements"), "achievements tapped");
			for (IEnumerator e = TapOn(1, "Help"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(4, f.menu.GetPageNumber(), "help");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(4, "Back"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(1, f.menu.GetPageNumber(), "help's back");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(1, "Back"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(0, f.menu.GetPageNumber(), "the kind page's back");
		}

		public IEnumerator TestLinksAndPlay()
		{
			f = new MenuFixture();
			f.menu.Init();
			for (IEnumerator e = TapOn(0, "More"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(2, f.menu.GetPageNumber(), "more");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			foreach (string link in CMenuLiterals.LinkButtons)
				for (IEnumerator e = TapOn(2, link); e.MoveNext(); ) yield return e.Current;
			Check.Equal(2, f.menu.GetPageNumber(), "links stay on their page");
			for (IEnumerator e = TapOn(2, "Back"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(0, f.menu.GetPageNumber(), "the links' back");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;

			for (IEnumerator e = TapOn(0, "Kind Classic"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(0, f.mode.m_Variant, "the classic kind");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			f.fed.Feed(new UITouch(7, f.ScreenOf(f.ButtonOn(1, "Play").transform)));
			f.fed.FeedNone();
			while (f.fed.Queued > 0) yield return null;
			Check.Equal(0, f.Count(PlayRequested), "the play screen is asked for on a later frame");
			yield return null;
			yield return null;
			Check.Equal(1, f.Count(PlayRequested), "one request of the play screen");
			Check.Equal(2, f.mode.m_Screen, "the screen asked for");
		}

		// Pages 3 and 5, which no button opens: their buttons all the same.
		public IEnumerator TestThePagesNoButtonOpens()
		{
			f = new MenuFixture();
			f.menu.Init();
			f.menu.ShowPage(3);
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(3, "Back"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(1, f.menu.GetPageNumber(), "the scores' back");
			Check.Equal("", f.menu.m_ScoreTable.m_Rows[0].m_NameText.Text, "the table cleared");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			f.menu.ShowPage(5);
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(5, "Start"); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(5, "Info"); e.MoveNext(); ) yield return e.Current;
			yield return null;
			Check.Equal(1, f.Count(PlayRequested), "start in variant 0 asks for the play screen, info only logs");
			Check.True(f.Logged("Info"), "info logged");
			for (IEnumerator e = TapOn(5, "Back"); e.MoveNext(); ) yield return e.Current;
			Check.Equal(1, f.menu.GetPageNumber(), "page 5's back");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;

			int calibrations = f.tilt.m_Calibrations;
			for (IEnumerator e = f.Tap(GameObject.Find(CMenuLiterals.RecalibrateName).transform); e.MoveNext(); ) yield return e.Current;
			Check.Equal(calibrations + 1, f.tilt.m_Calibrations, "the recalibrate button calibrates the tilt camera");
		}

		// Logged for the device runs: the device-limited kind's state on this device.
		public IEnumerator TestTheDeviceLimitedKind()
		{
			f = new MenuFixture();
			f.menu.Init();
			UIToggle limited = f.ButtonOn(0, CMenuLiterals.DeviceLimitedName).GetComponent(typeof(UIToggle)) as UIToggle;
			int generation = (int)iPhoneSettings.generation;
			Debug.ReportInfo("Device-limited kind on generation " + generation + ": state " + limited.StateNum + ", enabled " +
				limited.controlIsEnabled);
			bool allowed = generation == 8 || generation == 9 || generation == 10;
			Check.Equal(allowed ? 0 : 1, limited.StateNum, "state");
			Check.Equal(allowed, limited.controlIsEnabled, "enabled");
			for (IEnumerator e = TapOn(0, CMenuLiterals.DeviceLimitedName); e.MoveNext(); ) yield return e.Current;
			Check.Equal(allowed ? 4 : 0, f.mode.m_Variant, "the AR kind only where it is allowed");
			if (!allowed) yield break;
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			for (IEnumerator e = TapOn(1, "Leaderboard"); e.MoveNext(); ) yield return e.Current;
			Debug.ReportInfo("Leaderboard asked for in variant " + f.mode.m_Variant);
		}

		public IEnumerator TestLeavingTheOptionsWritesAllFourEntries()
		{
			string[] keys = { CGameLiterals.MusicVolumeKey, CGameLiterals.EffectsVolumeKey, CMenuLiterals.SensitivityKey,
				CGameLiterals.LowDetailKey };
			PlayerPrefs.SetFloatOrRaise(CMenuLiterals.SensitivityKey, 0.25F);
			PlayerPrefs.SetIntOrRaise(CGameLiterals.LowDetailKey, 1);
			f = new MenuFixture();
			f.menu.Init();
			yield return null;
			f.sound.m_MusicVolume = 0.6F;
			f.sound.m_EffectSource.volume = 0.4F;
			for (IEnumerator e = TapOn(0, "Options"); e.MoveNext(); ) yield return e.Current;
			Check.Near(0.6F, f.sliders[CMenuLiterals.MusicSliderName].Value, 1e-6F, "music slider from the sound player");
			Check.Near(0.4F, f.sliders[CMenuLiterals.EffectsSliderName].Value, 1e-6F, "effects slider from its source");
			Check.Near(0.25F, f.sliders[CMenuLiterals.SensitivityKey].Value, 1e-6F, "sensitivity from its entry");
			Check.Equal(1, f.lowDetail.StateNum, "low detail from its entry");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			foreach (string key in keys) PlayerPrefs.DeleteKey(key);
			// Just back from a game the menu music still fades in from 0.01.
			f.sound.m_MenuMusic.volume = 0.01F;
			for (IEnumerator e = TapOn(6, "Back"); e.MoveNext(); ) yield return e.Current;
			foreach (string key in keys) Check.True(PlayerPrefs.HasKey(key), key + " written though unchanged");
			Check.Near(0.6F, PlayerPrefs.GetFloat(CGameLiterals.MusicVolumeKey), 1e-6F, "the player's music volume, not the fade's");
			Check.Near(0.4F, PlayerPrefs.GetFloat(CGameLiterals.EffectsVolumeKey), 1e-6F, "effects volume");
			Check.Near(0.25F, PlayerPrefs.GetFloat(CMenuLiterals.SensitivityKey), 1e-6F, "sensitivity");
			Check.Equal(1, PlayerPrefs.GetInt(CGameLiterals.LowDetailKey), "low detail");
			Check.True(f.Logged("Low detail: 1"), "the toggle's state logged");
			Check.Equal(0, f.menu.GetPageNumber(), "back to the title");
		}

		public IEnumerator TestMainMenuSliders()
		{
			PlayerPrefs.DeleteKey(CMenuLiterals.SensitivityKey);
			f = new MenuFixture();
			f.menu.Init();
			yield return null;
			// After a start-up of the controller, which looks for the scene's sound player.
			CModeController.s_SoundPlayer = f.sound;
			UISlider music = f.sliders[CMenuLiterals.MusicSliderName];
			UISlider effects = f.sliders[CMenuLiterals.EffectsSliderName];
			UISlider sensitivity = f.sliders[CMenuLiterals.SensitivityKey];
			Check.Near(0F, sensitivity.Value, 0F, "a missing sensitivity entry restores 0");
			Check.True(f.Logged(CMenuLiterals.SensitivityLog + "0"), "the restored value logged");
			f.menu.ShowPage(6);
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
			Check.Near(1F, ((UISprite)music).color.a, 0F, "the music slider faded in");

			float volume = f.sound.m_MusicVolume;
			music.Value = 0.9F;
			Check.Near(volume, f.sound.m_MusicVolume, 0F, "in the menu a set value alone changes no volume");
			// Press and drag on the track: events 1 and 7 apply the slider's value.
			Vector3 track = music.transform.position;
			f.fed.Feed(new UITouch(3, ScreenAt(track + new Vector3(0.3F, 0F, 0F))));
			f.fed.Feed(new UITouch(3, ScreenAt(track + new Vector3(0.1F, 0F, 0F))));
			f.fed.FeedNone();
			while (f.fed.Queued > 0) yield return null;
			yield return null;
			Check.Near(0.6F, music.Value, 0.02F, "dragged to 0.6");
			Check.Near(music.Value, f.sound.m_MusicVolume, 0F, "the sound player's music volume");
			Check.Near(music.Value, f.sound.m_MenuMusic.volume, 1e-6F, "menu music");
			Check.Near(music.Value, f.sound.m_GameMusic.volume, 1e-6F, "game music");

			f.sound.m_ExtraSource0.volume = 1F;
			Vector3 effectsTrack = effects.transform.position;
			f.fed.Feed(new UITouch(4, ScreenAt(effectsTrack + new Vector3(-0.3F, 0F, 0F))));
			f.fed.FeedNone();
			while (f.fed.Queued > 0) yield return null;
			yield return null;
			Check.Near(0.2F, effects.Value, 0.02F, "pressed at 0.2");
			Check.Near(effects.Value, f.sound.m_EffectsVolume, 0F, "effects volume");
			Check.Near(effects.Value, f.sound.m_EffectSource.volume, 1e-6F, "effect source");
			Check.Near(effects.Value, f.sound.m_ExtraSource0.volume, 1e-6F, "the other sources follow");

			sensitivity.Value = 1F;
			Check.Near(4.5F, f.tilt.m_ShiftScaleX, 1e-6F, "sensitivity 1 shift x");
			Check.Near(4.5F, f.tilt.m_ShiftScaleY, 1e-6F, "sensitivity 1 shift y");

			f.menu.m_Pages[6].Transition(3, Vector3.zero);
			for (int frames = 0; frames < 40; ++frames) yield return null;
			Check.Near(0F, ((UISprite)music).color.a, 0F, "the music slider faded out");
			Check.Near(0F, ((UISprite)f.lowDetail).color.a, 0F, "the toggle faded out");
			Check.Near(1F, ((UISprite)sensitivity).color.a, 0F, "the sensitivity slider never fades");
		}

		Vector2 ScreenAt(Vector3 world)
		{
			Vector3 p = f.camera.WorldToScreenPoint(world);
			return new Vector2(p.x, p.y);
		}

		public IEnumerator TestInGameSliders()
		{
			PlayerPrefs.SetFloatOrRaise(CMenuLiterals.SensitivityKey, 0.5F);
			f = new MenuFixture();
			GameObject second = new GameObject(CMenuLiterals.SecondCameraName);
			made.Add(second);
			CTiltCamera secondTilt = second.AddComponent(typeof(CTiltCamera)) as CTiltCamera;
			UISlider[] sliders = new UISlider[3];
			CGameMenuSlider[] scripts = new CGameMenuSlider[3];
			for (int kind = 0; kind < 3; ++kind)
			{
				GameObject o = new GameObject(kind == 2 ? CMenuLiterals.SensitivityKey + " In Game" : "Game Slider " + kind);
				made.Add(o);
				o.transform.position = MenuFixture.Origin + new Vector3(0F, 60F + kind, 0F);
				sliders[kind] = o.AddComponent(typeof(UISlider)) as UISlider;
				scripts[kind] = o.AddComponent(typeof(CGameMenuSlider)) as CGameMenuSlider;
				scripts[kind].m_Kind = kind;
			}
			scripts[0].m_GameMusic = f.sound.m_GameMusic;
			scripts[1].m_EffectSource = f.sound.m_EffectSource;
			yield return null;
			for (int frames = 0; frames < 3; ++frames) yield return null;
			Check.Near(0.5F, sliders[2].Value, 0F, "restored a moment after start-up");
			Check.Near(1.75F, f.tilt.m_ShiftScaleX, 1e-6F, "the restore's change applies");
			sliders[2].Value = 1F;
			Check.Near(3.5F, f.tilt.m_ShiftScaleX, 1e-6F, "main camera x");
			Check.Near(3.5F, f.tilt.m_ShiftScaleY, 1e-6F, "main camera y");
			Check.Near(0.8F, secondTilt.m_ShiftScaleX, 1e-6F, "second camera x");
			Check.Near(0.4F, secondTilt.m_ShiftScaleY, 1e-6F, "second camera y");
			sliders[0].Value = 0.3F;
			Check.Near(0.3F, f.sound.m_MusicVolume, 0F, "in game the value-changed event applies the music volume");
			Check.Near(0.3F, f.sound.m_GameMusic.volume, 1e-6F, "game music");
			sliders[1].Value = 0.7F;
			Check.Near(0.7F, f.sound.m_EffectsVolume, 0F, "effects volume");
			scripts[2].FadeOut();
			for (int frames = 0; frames < 40; ++frames) yield return null;
			Check.Near(0F, ((UISprite)sliders[2]).color.a, 0F, "every in-game slider fades");
		}

		public void TestScoreTable()
		{
			f = new MenuFixture();
			f.menu.Init();
			CMenuScoreTable table = f.menu.m_ScoreTable;
			Check.Equal(10, table.m_Rows.Length, "ten rows");
			for (int i = 0; i < 10; ++i)
			{
				tScoreRow row = table.m_Rows[i];
				float y = 4F - 0.55F * i;
				foreach (UISpriteText cell in new UISpriteText[] { row.m_RankText, row.m_NameText, row.m_ScoreText })
					Check.Near(y, cell.transform.position.y, 1e-4F, "row " + i + " height");
			}
			Check.Near(-0.95F, table.m_Rows[9].m_ScoreText.transform.position.y, 1e-4F, "the last row");
			Check.Equal(CMenuLiterals.NamePlaceholder, table.m_Rows[3].m_NameText.Text, "the placeholder name");
			Check.True(table.m_Rows[0].m_RankCell != null && table.m_Rows[0].m_ScoreCell != null, "cells carry their buttons");

			table.SetRow(0, "alice b", 1200);
			Check.Equal("1|ALICE B|1200", table.m_Rows[0].m_RankText.Text + "|" + table.m_Rows[0].m_NameText.Text + "|" +
				table.m_Rows[0].m_ScoreText.Text, "row 0");
			Rect shown = table.m_Rows[0].m_ScoreText.TextBounds;
			Check.True(shown.width > 0F && shown.height > 0F, "the score drawn in glyphs of the baked font");
			Check.Throws<IndexOutOfRangeException>(delegate { table.SetRow(10, "x", 1); }, "row 10 of 10");
			Check.Throws<IndexOutOfRangeException>(delegate { table.SetRow(-1, "x", 1); }, "row -1");
			Check.Equal("ALICE B", table.m_Rows[0].m_NameText.Text, "nothing changed");

			table.HideAll();
			Vector3 before = table.m_Rows[2].m_NameText.transform.position;
			table.Layout(1);
			Check.Near(before, table.m_Rows[2].m_NameText.transform.position, 0F, "layout 1 moves nothing");
			foreach (tScoreRow row in table.m_Rows)
				Check.True(!row.m_RankText.IsHidden() && row.m_NameText.renderer.enabled, "layout 1 shows every cell");
			table.Layout(2);
			Check.Near(-1.5F, table.m_Rows[5].m_NameText.transform.position.x, 1e-5F, "layout 2 name column");
			Check.Near(2.5F, table.m_Rows[5].m_ScoreText.transform.position.x, 1e-5F, "layout 2 score column");
			Check.Near(-2F, table.m_Rows[5].m_RankText.transform.position.x, 1e-5F, "layout 2 rank column");
			table.Layout(3);
			Check.Near(2.75F, table.m_Rows[5].m_ScoreText.transform.position.x, 1e-5F, "layout 3 score column");
		}

		public IEnumerator TestTheScorePageShowsTheModeTwoTable()
		{
			string key = CGameLiterals.TableKeyMode2;
			PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableCountSuffix, 2);
			PlayerPrefs.SetStringOrRaise(key + CGameLiterals.TableNameInfix + 0, "ann");
			PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableScoreInfix + 0, 900);
			PlayerPrefs.SetStringOrRaise(key + CGameLiterals.TableNameInfix + 1, "bo");
			PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableScoreInfix + 1, 300);
			f = new MenuFixture();
			f.menu.Init();
			f.menu.ShowPage(3);
			tScoreRow[] rows = f.menu.m_ScoreTable.m_Rows;
			Check.Equal("ANN 900 BO 300", rows[0].m_NameText.Text + " " + rows[0].m_ScoreText.Text + " " + rows[1].m_NameText.Text +
				" " + rows[1].m_ScoreText.Text, "the stored list");
			Check.Equal("", rows[2].m_NameText.Text, "rows past the list are empty");
			Check.Near(-1.5F, rows[0].m_NameText.transform.position.x, 1e-5F, "in layout 2");
			for (IEnumerator e = Settle(); e.MoveNext(); ) yield return e.Current;
		}
	}
}
