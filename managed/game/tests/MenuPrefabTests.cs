using System;
using System.Collections;
using System.Reflection;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The menu tests again over the bundle's menu prefab ("Menu/Main Menu",
	// cloned by the fixture) in place of the menu the fixture builds: each
	// test here runs the test of that name with the prefab's menu.
	public class MenuPrefabTests
	{
		static IEnumerator Over(Type tests, string name)
		{
			MethodInfo method = tests.GetMethod(name, BindingFlags.Public | BindingFlags.Instance);
			Check.True(method != null, tests.Name + " has " + name);
			object instance = Activator.CreateInstance(tests);
			MenuFixture.s_FromPrefab = true;
			try
			{
				IEnumerator steps = null;
				try
				{
					steps = method.Invoke(instance, null) as IEnumerator;
				}
				catch (TargetInvocationException e)
				{
					throw Named(name, e.InnerException);
				}
				while (steps != null)
				{
					bool more;
					try
					{
						more = steps.MoveNext();
					}
					catch (Exception e)
					{
						throw Named(name, e);
					}
					if (!more) break;
					yield return steps.Current;
				}
			}
			finally
			{
				MenuFixture.s_FromPrefab = false;
				IDisposable disposable = instance as IDisposable;
				if (disposable != null) disposable.Dispose();
			}
		}

		static Exception Named(string name, Exception e)
		{
			return new CheckFailure(name + " over the prefab: " + (e is CheckFailure ? e.Message : e.ToString()));
		}

		// What the prefab itself holds, beyond what the menu tests reach.
		public void TestThePrefabHoldsTheSevenPagesAndTheirParts()
		{
			MenuFixture.s_FromPrefab = true;
			try
			{
				using (MenuFixture f = new MenuFixture())
				{
					foreach (UISlider slider in f.sliders.Values)
					{
						Check.True(slider.Knob != null, slider.name + " has its knob");
						Check.True(slider.transform.Find(slider.name + slider.m_TrackSuffix) != null, slider.name + " has its track");
					}
					Check.Equal(3, f.sliders.Count, "three sliders");
					Check.True(f.sliders.ContainsKey(CMenuLiterals.MusicSliderName) && f.sliders.ContainsKey(CMenuLiterals.EffectsSliderName) &&
						f.sliders.ContainsKey(CMenuLiterals.SensitivityKey), "named as the options read them");
					Check.Equal(CMenuLiterals.LowDetailToggleName, f.lowDetail.name, "the low-detail toggle");
					foreach (string kind in CMenuLiterals.KindButtons)
					{
						Transform caption = f.menu.transform.Find(eMenuPages.MenuTitle + "/" + kind + "/" + kind + " Caption");
						Check.True(caption != null, kind + " has its caption");
						UISpriteText text = caption.GetComponent(typeof(UISpriteText)) as UISpriteText;
						Check.Equal(kind, text.Text, "the caption's text");
						Check.True(text.TextBounds.width > 0F, kind + "'s caption is drawn in glyphs");
					}
					Check.True(GameObject.Find(CMenuLiterals.PreviewName) != null && GameObject.Find(CMenuLiterals.PreviewName).renderer != null,
						"the kind preview");
					foreach (string path in CMenuLiterals.KindMaterials)
						Check.True(Resources.Load(path, typeof(Material)) != null, path + " is a resource");
				}
			}
			finally
			{
				MenuFixture.s_FromPrefab = false;
			}
		}

		public void TestOffPositions() { for (IEnumerator e = Over(typeof(MenuTests), "TestOffPositions"); e.MoveNext(); ) {} }
		public IEnumerator TestInitShowsTheTitlePageAndPutsTheOthersAway() { return Over(typeof(MenuTests), "TestInitShowsTheTitlePageAndPutsTheOthersAway"); }
		public IEnumerator TestOnePageChangeAtATime() { return Over(typeof(MenuTests), "TestOnePageChangeAtATime"); }
		public IEnumerator TestShowingTheCurrentPageHidesAndShowsIt() { return Over(typeof(MenuTests), "TestShowingTheCurrentPageHidesAndShowsIt"); }
		public IEnumerator TestModeZeroMovesFixedButtonsAtOnceAndSlidingOnesLater() { return Over(typeof(MenuTests), "TestModeZeroMovesFixedButtonsAtOnceAndSlidingOnesLater"); }
		public IEnumerator TestModeSixRestoresTheHomeScaleAndItemsBeforeStartShrink() { return Over(typeof(MenuTests), "TestModeSixRestoresTheHomeScaleAndItemsBeforeStartShrink"); }
		public IEnumerator TestEveryPageShownInTurnReleasesTheReadyFlag() { return Over(typeof(MenuTests), "TestEveryPageShownInTurnReleasesTheReadyFlag"); }
		public IEnumerator TestEachButtonToItsEffect() { return Over(typeof(MenuFlowTests), "TestEachButtonToItsEffect"); }
		public IEnumerator TestLinksAndPlay() { return Over(typeof(MenuFlowTests), "TestLinksAndPlay"); }
		public IEnumerator TestThePagesNoButtonOpens() { return Over(typeof(MenuFlowTests), "TestThePagesNoButtonOpens"); }
		public IEnumerator TestTheDeviceLimitedKind() { return Over(typeof(MenuFlowTests), "TestTheDeviceLimitedKind"); }
		public IEnumerator TestLeavingTheOptionsWritesAllFourEntries() { return Over(typeof(MenuFlowTests), "TestLeavingTheOptionsWritesAllFourEntries"); }
		public IEnumerator TestMainMenuSliders() { return Over(typeof(MenuFlowTests), "TestMainMenuSliders"); }
		public void TestScoreTable() { for (IEnumerator e = Over(typeof(MenuFlowTests), "TestScoreTable"); e.MoveNext(); ) {} }
		public IEnumerator TestTheScorePageShowsTheModeTwoTable() { return Over(typeof(MenuFlowTests), "TestTheScorePageShowsTheModeTwoTable"); }
	}
}
