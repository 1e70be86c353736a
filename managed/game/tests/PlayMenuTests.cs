using System;
using System.Collections;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The play menu over its fixture: set-up, page changes with the ready
	// flag, the effect's fade and the AR game's changes.
	public class PlayMenuTests : IDisposable
	{
		PlayMenuFixture f;

		public void Dispose()
		{
			Time.timeScale = 1F;
			if (f != null) f.Dispose();
		}

		public IEnumerator TestInitShowsThePlayingPage()
		{
			yield return null;
			f = new PlayMenuFixture(0);
			yield return null;
			f.menu.Init();
			Check.Equal(0, f.menu.GetPageNumber(), "the playing page");
			Check.Equal(0, f.menu.m_FadeState, "the fade idles");
			Check.True(f.menu.m_Ready, "ready");
			Check.True(!f.backdrop.enabled, "the menu's renderer is off");
			Check.Same(f.effect, f.menu.m_CameraEffect, "the main camera's effect, by its class name");
			CGameMenuButton recalibrate = f.recalibrate.GetComponent(typeof(CGameMenuButton)) as CGameMenuButton;
			Check.Near(new Vector3(2.5F, -2.5F, 0F), recalibrate.m_HomePosition, 0F, "the recalibrate button is set up");
			Check.Near(Vector3.zero, f.menu.m_Pages[0].transform.localPosition, 0F, "page 0 stays");
			for (int p = 1; p < CPlayMenu.PageCount; ++p)
			{
				Check.Equal(p, f.menu.m_Pages[p].m_PageId, "page " + p + "'s number");
				Check.Near(new Vector3(0F, 20F, 0F), f.menu.m_Pages[p].transform.localPosition, 0F, "page " + p + " is away");
			}
			// Outside the AR game the slider, the recalibrate button and the pause button keep their settings.
			Check.True(!(f.slider.GetComponent(typeof(UISlider)) as UISlider).IsHidden(), "the slider shows");
			Check.True((f.recalibrate.GetComponent(typeof(UIButton)) as UIButton).enabled, "the recalibrate button is on");
			Check.Equal(0, f.pause.layer, "the pause button's layer");
			Check.Equal(1F, (f.pause.GetComponent(typeof(UIButton)) as UIButton).width, "the pause button's width");
			Check.Equal(0, f.overlayPart.layer, "the overlay's layer");
		}

		public IEnumerator TestEveryPageReleasesTheReadyFlag()
		{
			yield return null;
			f = new PlayMenuFixture(0);
			yield return null;
			f.menu.Init();
			// pause, options, back, resume, results, continue.
			int[] pages = { 1, 2, 1, 0, 4, 0 };
			foreach (int page in pages)
			{
				int before = f.menu.GetPageNumber();
				f.menu.ShowPage(page);
				Check.Equal(page, f.menu.GetPageNumber(), "page " + page + " shows");
				Check.True(!f.menu.m_Ready, "a change runs");
				f.menu.ShowPage(before);
				Check.Equal(page, f.menu.GetPageNumber(), "a second change is dropped while one runs");
				int frames = 0;
				while (!f.menu.m_Ready && frames < 120)
				{
					yield return null;
					++frames;
				}
				Check.True(f.menu.m_Ready, "page " + page + " released the ready flag");
				Check.Near(new Vector3(0F, 0F, -7F), f.menu.m_Pages[page].transform.localPosition, 0F, "page " + page + " at home");
			}
			// Game over too: the playing page animates away (only the options
			// page jumps), and its animation gives the flag back.
			f.menu.ShowPage(3);
			int waited = 0;
			while (!f.menu.m_Ready && waited < 120)
			{
				yield return null;
				++waited;
			}
			Check.Equal(3, f.menu.GetPageNumber(), "game over shows");
			Check.True(f.menu.m_Ready, "game over released the ready flag");
		}

		// The in-game table: ten rows from Init; on the game-over page, once
		// the recording has ended (status 2), the mode-2 scores in the
		// two-column layout, filled once a showing.
		public IEnumerator TestGameOverShowsTheModeTwoTableOnceTheRecordingHasEnded()
		{
			yield return null;
			f = new PlayMenuFixture(0);
			GameObject tableObject = f.Make("Test Game Score Table", null, PlayMenuFixture.Origin);
			CGameScoreTable table = (CGameScoreTable)tableObject.AddComponent(typeof(CGameScoreTable));
			f.menu.m_ScoreTable = table;
			CGameManager manager = Object.FindFirstObjectOfType(typeof(CGameManager)) as CGameManager;
			if (manager == null)
				manager = (CGameManager)f.Make("Test Game Manager", null, PlayMenuFixture.Origin).AddComponent(typeof(CGameManager));
			int savedStatus = manager.Status;
			string key = CGameLiterals.TableKeyMode2;
			bool hadList = PlayerPrefs.HasKey(key + CGameLiterals.TableCountSuffix);
			int savedCount = PlayerPrefs.GetInt(key + CGameLiterals.TableCountSuffix);
			string savedName = PlayerPrefs.GetString(key + CGameLiterals.TableNameInfix + 0);
			int savedScore = PlayerPrefs.GetInt(key + CGameLiterals.TableScoreInfix + 0);
			try
			{
				PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableCountSuffix, 1);
				PlayerPrefs.SetStringOrRaise(key + CGameLiterals.TableNameInfix + 0, "anna");
				PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableScoreInfix + 0, 300);
				manager.Status = 1;
				yield return null;
				f.menu.Init();
				Check.Equal(CPlayMenu.TableRows, table.m_Rows.Length, "ten rows");
				f.menu.ShowPage(3);
				for (int frame = 0; frame < 3; ++frame) yield return null;
				Check.True(table.m_Rows[0].m_NameText.Text != "ANNA", "nothing filled while the recording runs");
				manager.Status = 2;
				yield return null;
				yield return null;
				Check.Equal("ANNA", table.m_Rows[0].m_NameText.Text, "the stored name");
				Check.Equal("300", table.m_Rows[0].m_ScoreText.Text, "the stored score");
				Check.Equal("", table.m_Rows[1].m_NameText.Text, "one stored row");
				Check.Near(new Vector3(table.m_ColumnX2[0], 0F, 0F), table.m_Columns[0].position, 0F, "the two-column layout");
			}
			finally
			{
				manager.Status = savedStatus;
				if (hadList)
				{
					PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableCountSuffix, savedCount);
					PlayerPrefs.SetStringOrRaise(key + CGameLiterals.TableNameInfix + 0, savedName);
					PlayerPrefs.SetIntOrRaise(key + CGameLiterals.TableScoreInfix + 0, savedScore);
				}
				else
				{
					PlayerPrefs.DeleteKey(key + CGameLiterals.TableCountSuffix);
					PlayerPrefs.DeleteKey(key + CGameLiterals.TableNameInfix + 0);
					PlayerPrefs.DeleteKey(key + CGameLiterals.TableScoreInfix + 0);
				}
			}
		}

		static int FadeIn(CPlayMenu menu)
		{
			int steps = 0;
			while (menu.m_FadeState == 1 && steps < 100)
			{
				menu.UpdateFade();
				++steps;
			}
			return steps;
		}

		// Runs on each test device: 17 steps on generation 10, 7 elsewhere.
		public IEnumerator TestTheFadeStepsByDeviceFlow()
		{
			yield return null;
			f = new PlayMenuFixture(0);
			yield return null;
			f.menu.Init();
			f.menu.enabled = false;
			Time.timeScale = 0F;
			f.effect.enabled = true;
			f.effect.amount = 0F;
			f.menu.m_FadeState = 1;
			int steps = FadeIn(f.menu);
			int generation = (int)iPhoneSettings.generation;
			Debug.ReportInfo("Fade in on generation " + generation + ": " + steps + " steps");
			Check.Equal(generation == 10 ? 17 : 7, steps, "fade-in steps");
			Check.Equal(1F, f.effect.amount, "clamped to 1");
			Check.Equal(0, f.menu.m_FadeState, "idle after the fade in");
			Check.True(f.effect.enabled, "the effect stays on");
		}

		public IEnumerator TestAResumeFadesOutFromWhereTheFadeInIs()
		{
			yield return null;
			f = new PlayMenuFixture(0);
			yield return null;
			f.menu.Init();
			f.menu.enabled = false;
			float step = iPhoneSettings.generation == iPhoneGeneration.iPad2Gen ? 0.06F : 0.16F;
			// The round's results tint the effect with their own colour.
			f.effect.enabled = true;
			f.effect.amount = 0F;
			f.effect.colorOffset = new Color(0F, 0.0585F, 0.1014F, 0F);
			f.menu.m_FadeState = 1;
			f.menu.UpdateFade();
			f.menu.UpdateFade();
			Check.Near(2F * step, f.effect.amount, 1e-6F, "two steps in");
			f.menu.m_FadeState = 2;
			f.menu.UpdateFade();
			Check.Near(step, f.effect.amount, 1e-6F, "the fade out starts where the fade in stood");
			Check.Equal(new Color(0F, 0.0585F, 0.1014F, 0F), f.effect.colorOffset, "the results colour stays during the fade");
			Check.True(f.effect.enabled, "on until the fade out ends");
			f.menu.UpdateFade();
			Check.Equal(0F, f.effect.amount, "faded out");
			Check.Equal(0, f.menu.m_FadeState, "idle");
			Check.True(!f.effect.enabled, "the effect is off");
			Check.Equal(CPlayMenu.StartColour, f.effect.colorOffset, "the starting colour is back");
		}

		public IEnumerator TestTheCameraPictureGameMovesItsControls()
		{
			yield return null;
			f = new PlayMenuFixture(4);
			yield return null;
			f.menu.Init();
			UISlider slider = f.slider.GetComponent(typeof(UISlider)) as UISlider;
			Check.True(slider.IsHidden() && !slider.enabled, "the sensitivity slider is hidden and off");
			UIButton recalibrate = f.recalibrate.GetComponent(typeof(UIButton)) as UIButton;
			Check.True(recalibrate.IsHidden() && !recalibrate.enabled, "the recalibrate button is hidden and off");
			UIButton pause = f.pause.GetComponent(typeof(UIButton)) as UIButton;
			Check.Equal(9, f.pause.layer, "the pause button's layer");
			Check.Near(new Vector3(0F, -1.24F, 0F), f.pause.transform.position, 1e-5F, "the pause button's place");
			Check.Equal(0.4F, pause.width, "its width");
			Check.Equal(0.25F, pause.height, "its height");
			Check.Equal(9, f.overlayPart.layer, "the overlay's parts are on the picture's layer");
		}
	}
}
