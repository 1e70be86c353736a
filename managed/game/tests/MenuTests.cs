using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The main menu over the fixture menu: off positions, pages and their
	// transitions, the ready flag, and the in-game page's differences.
	public class MenuTests : IDisposable
	{
		MenuFixture f;
		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			if (f != null) f.Dispose();
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		public void TestOffPositions()
		{
			Vector3[][] cases = {
				new Vector3[] { new Vector3(0.2F, 1F, 0F), new Vector3(8F, 1F, 0F) },
				new Vector3[] { new Vector3(-0.2F, 1F, 0F), new Vector3(-8F, 1F, 0F) },
				new Vector3[] { new Vector3(0F, 1F, 0F), new Vector3(0F, 1F, 0F) } };
			foreach (Vector3[] c in cases)
				Check.Near(c[1], CMenuButton.OffPositionOf(c[0]), 0F, "off position of " + c[0]);
			f = new MenuFixture();
			f.menu.Init();
			CMenuButton play = f.ButtonOn(1, "Play");
			Check.Near(new Vector3(0F, 3.3F, 0F), play.m_HomePosition, 1e-5F, "home is where Init found it");
			Check.Near(new Vector3(8F, 2.2F, 0F), f.ButtonOn(1, "Achievements").m_OffPosition, 1e-5F, "a sliding button's off position");
		}

		public IEnumerator TestInitShowsTheTitlePageAndPutsTheOthersAway()
		{
			f = new MenuFixture();
			f.menu.Init();
			Check.Equal(0, f.menu.GetPageNumber(), "page after Init");
			Check.True(f.menu.m_Ready, "ready after Init");
			Check.True(GameObject.Find(CMenuLiterals.MenuRendererName).renderer.enabled, "the menu's renderer on");
			for (int p = 0; p < CMainMenu.PageCount; ++p)
			{
				Check.Equal(p, f.menu.m_Pages[p].m_PageId, "page id");
				Check.Near(p == 0 ? Vector3.zero : new Vector3(0F, 20F, 0F), f.menu.m_Pages[p].transform.localPosition, 0F,
					"page " + p + " position");
			}
			for (int frames = 0; frames < 40; ++frames) yield return null;
			CMenuButton fixedOne = f.ButtonOn(1, "Leaderboard");
			Check.Near(Vector3.zero, fixedOne.transform.localScale, 1e-5F, "a hidden page's fixed button shrunk");
			Check.Near(90F, fixedOne.transform.localEulerAngles.x, 1e-3F, "and turned");
			Check.Near(8F, f.ButtonOn(1, "Achievements").transform.localPosition.x, 1e-5F, "its sliding button off");
		}

		public IEnumerator TestOnePageChangeAtATime()
		{
			f = new MenuFixture();
			f.menu.Init();
			f.menu.ShowPage(1);
			f.menu.ShowPage(2);
			Check.Equal(1, f.menu.GetPageNumber(), "the second change in one frame is dropped");
			Check.True(!f.menu.m_Ready, "busy");
			for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
			f.menu.ShowPage(2);
			Check.Equal(2, f.menu.GetPageNumber(), "a change after the report runs");
			for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
		}

		// The showing step's animations replace the hiding step's on the same
		// buttons: the page stays on screen and the change still reports.
		public IEnumerator TestShowingTheCurrentPageHidesAndShowsIt()
		{
			f = new MenuFixture();
			f.menu.Init();
			CMenuButton kind = f.ButtonOn(0, "Kind Classic");
			CMenuButton sliding = f.ButtonOn(0, "Kind Timed");
			f.menu.ShowPage(0);
			Check.True(!f.menu.m_Ready, "a change runs");
			Check.Equal(0, f.menu.GetPageNumber(), "the same page");
			for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
			Check.Near(Vector3.zero, f.menu.m_Pages[0].transform.localPosition, 0F, "at home");
			Check.Near(Vector3.one, kind.transform.localScale, 1e-4F, "shown at its home scale");
			Check.Near(0F, kind.transform.localEulerAngles.y, 1e-3F, "not turned");
			Check.Near(sliding.m_HomePosition, sliding.transform.localPosition, 1e-5F, "slid home");
		}

		public IEnumerator TestModeZeroMovesFixedButtonsAtOnceAndSlidingOnesLater()
		{
			f = new MenuFixture();
			f.menu.Init();
			CMenuButton fixedOne = f.ButtonOn(0, "Kind Classic");
			CMenuButton slidingOne = f.ButtonOn(0, "Kind Timed");
			fixedOne.transform.localPosition = new Vector3(0F, 9F, 0F);
			slidingOne.transform.localPosition = new Vector3(8F, 9F, 0F);
			f.menu.m_Pages[0].Transition(0, Vector3.zero);
			for (int frames = 0; frames < 6; ++frames) yield return null;
			Check.True(fixedOne.transform.localPosition.y < 9F - 0.1F, "the fixed button moves at once");
			Check.Near(new Vector3(8F, 9F, 0F), slidingOne.transform.localPosition, 0F, "the sliding one waits 0.15 s");
			for (int frames = 0; frames < 30; ++frames) yield return null;
			Check.Near(fixedOne.m_HomePosition, fixedOne.transform.localPosition, 0F, "fixed home");
			Check.Near(slidingOne.m_HomePosition, slidingOne.transform.localPosition, 0F, "sliding home");
		}

		public IEnumerator TestModeSixRestoresTheHomeScaleAndItemsBeforeStartShrink()
		{
			f = new MenuFixture();
			// Told kind 6 before its start-up: the remembered scale is still zero.
			f.item.Animate(6, Vector3.one, 0.1F, 0F);
			for (int frames = 0; frames < 12; ++frames) yield return null;
			Check.Near(Vector3.zero, f.item.transform.localScale, 0F, "an item before its start-up scales to zero");
			f.item.transform.localScale = new Vector3(2F, 2F, 2F);
			f.item.m_Scale = new Vector3(2F, 2F, 2F);
			f.menu.Init();
			CMenuButton fixedOne = f.ButtonOn(0, "Kind Classic");
			fixedOne.m_HomeScale = new Vector3(1.5F, 1.5F, 1.5F);
			fixedOne.transform.localScale = Vector3.zero;
			f.item.transform.localScale = Vector3.zero;
			f.menu.m_Pages[0].Transition(6, new Vector3(3F, 3F, 3F));
			for (int frames = 0; frames < 40; ++frames) yield return null;
			Check.Near(new Vector3(1.5F, 1.5F, 1.5F), fixedOne.transform.localScale, 0F, "the button's own home scale, not v");
			Check.Near(new Vector3(2F, 2F, 2F), f.item.transform.localScale, 0F, "the item's remembered scale");
		}

		public IEnumerator TestEveryPageShownInTurnReleasesTheReadyFlag()
		{
			f = new MenuFixture();
			f.menu.Init();
			for (int p = 1; p < CMainMenu.PageCount; ++p)
			{
				f.menu.ShowPage(p);
				Check.Equal(p, f.menu.GetPageNumber(), "page shown");
				for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
			}
			f.menu.ShowPage(0);
			for (IEnumerator e = f.Settle(); e.MoveNext(); ) yield return e.Current;
		}

		// A fixed in-game button does not move in mode 0, and mode 6 scales it to v.
		public IEnumerator TestInGamePageDifferences()
		{
			GameObject pageObject = new GameObject("Game Test Page");
			made.Add(pageObject);
			pageObject.transform.position = MenuFixture.Origin + new Vector3(0F, 50F, 0F);
			CGameMenuPage page = pageObject.AddComponent(typeof(CGameMenuPage)) as CGameMenuPage;
			GameObject fixedObject = new GameObject("Game Test Fixed");
			fixedObject.transform.parent = pageObject.transform;
			fixedObject.AddComponent(typeof(UIButton));
			CGameMenuButton fixedOne = fixedObject.AddComponent(typeof(CGameMenuButton)) as CGameMenuButton;
			fixedOne.transform.localPosition = new Vector3(0F, 1F, 0F);
			page.m_Buttons = new CGameMenuButton[] { fixedOne };
			page.InitButtons();
			Check.Near(new Vector3(0F, -3.5F, 0F), fixedOne.m_OffPosition, 0F, "in game x = 0 sets y to -3.5");
			fixedOne.transform.localPosition = new Vector3(0F, 5F, 0F);
			page.Transition(0, Vector3.zero);
			page.Transition(6, new Vector3(3F, 3F, 3F));
			page.MoveHome();
			for (int frames = 0; frames < 40; ++frames) yield return null;
			Check.Near(new Vector3(0F, 5F, 0F), fixedOne.transform.localPosition, 0F, "the fixed one stays");
			Check.Near(new Vector3(3F, 3F, 3F), fixedOne.transform.localScale, 0F, "scaled to v");
			Check.Near(new Vector3(0F, 0F, -7F), pageObject.transform.localPosition, 0F, "an in-game page's home");
		}
	}
}
