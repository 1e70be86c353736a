using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The round results' achievements: each condition met and just missed.
	public class ResultsTests : IDisposable
	{
		public void Dispose()
		{
			HUDFixture.Release();
		}

		delegate void Stats(ref CHUD.s_StageStats s);

		static readonly string[] ResultKeys = {
			CAchievementIds.BigOvershoot, CAchievementIds.Precise, CAchievementIds.NoCorners, CAchievementIds.Pattern,
			CAchievementIds.AllSpecials, CAchievementIds.OneSpecial, CAchievementIds.ManyDoubleLines
		};

		// The statistics of a round that completes none of the results'
		// achievements: overshoot in the middle, a corner triple, two kinds.
		static CHUD.s_StageStats Plain()
		{
			CHUD.s_StageStats s = new CHUD.s_StageStats();
			s.m_Overshoot = 100000;
			s.m_CornerTriples = 1;
			s.m_LineSpecials = 1;
			s.m_BandSpecials = 1;
			return s;
		}

		static void Pattern(ref CHUD.s_StageStats s)
		{
			s.m_BandSpecials = 0;
			s.m_DoubleLineSpecials = 2; s.m_AllFaceSweeps = 1; s.m_OppositeSweeps = 0; s.m_FaceSweeps = 1;
			s.m_Recolours = 1; s.m_CornerSweeps = 0; s.m_LineSpecials = 1;
		}

		static void AllKinds(ref CHUD.s_StageStats s)
		{
			s.m_CornerSweeps = 1; s.m_DoubleLineSpecials = 1; s.m_LineSpecials = 1; s.m_Recolours = 1;
			s.m_FaceSweeps = 1; s.m_BandSpecials = 1; s.m_OppositeSweeps = 1; s.m_AllFaceSweeps = 1;
		}

		struct Case
		{
			public string what;
			public Stats change;
			public string key;
			public bool met;
		}

		public void TestEachResultsConditionMetAndJustMissed()
		{
			Case[] cases = {
				new Case { what = "overshoot 250000", change = (ref CHUD.s_StageStats s) => s.m_Overshoot = 250000, key = CAchievementIds.BigOvershoot, met = true },
				new Case { what = "overshoot 249999", change = (ref CHUD.s_StageStats s) => s.m_Overshoot = 249999, key = CAchievementIds.BigOvershoot, met = false },
				new Case { what = "overshoot 5000", change = (ref CHUD.s_StageStats s) => s.m_Overshoot = 5000, key = CAchievementIds.Precise, met = true },
				new Case { what = "overshoot 5001", change = (ref CHUD.s_StageStats s) => s.m_Overshoot = 5001, key = CAchievementIds.Precise, met = false },
				new Case { what = "no corner triple", change = (ref CHUD.s_StageStats s) => s.m_CornerTriples = 0, key = CAchievementIds.NoCorners, met = true },
				new Case { what = "one corner triple", change = (ref CHUD.s_StageStats s) => s.m_CornerTriples = 1, key = CAchievementIds.NoCorners, met = false },
				new Case { what = "the pattern", change = Pattern, key = CAchievementIds.Pattern, met = true },
				new Case { what = "the pattern with a band", change = (ref CHUD.s_StageStats s) => { Pattern(ref s); s.m_BandSpecials = 1; }, key = CAchievementIds.Pattern, met = false },
				new Case { what = "the pattern with two lines", change = (ref CHUD.s_StageStats s) => { Pattern(ref s); s.m_LineSpecials = 2; }, key = CAchievementIds.Pattern, met = false },
				new Case { what = "all eight kinds", change = AllKinds, key = CAchievementIds.AllSpecials, met = true },
				new Case { what = "seven kinds", change = (ref CHUD.s_StageStats s) => { AllKinds(ref s); s.m_AllFaceSweeps = 0; }, key = CAchievementIds.AllSpecials, met = false },
				new Case { what = "one kind", change = (ref CHUD.s_StageStats s) => { s.m_BandSpecials = 0; s.m_LineSpecials = 4; }, key = CAchievementIds.OneSpecial, met = true },
				new Case { what = "two kinds", change = (ref CHUD.s_StageStats s) => { }, key = CAchievementIds.OneSpecial, met = false },
				new Case { what = "six double lines", change = (ref CHUD.s_StageStats s) => s.m_DoubleLineSpecials = 6, key = CAchievementIds.ManyDoubleLines, met = true },
				new Case { what = "five double lines", change = (ref CHUD.s_StageStats s) => s.m_DoubleLineSpecials = 5, key = CAchievementIds.ManyDoubleLines, met = false },
			};
			foreach (Case c in cases)
			{
				CHUD hud = HUDFixture.Take(0);
				foreach (string key in ResultKeys) HUDFixture.Zero(key);
				CHUD.s_StageStats s = Plain();
				c.change(ref s);
				hud.m_Stats = s;
				hud.ShowResults();
				Check.Equal(c.met ? 1F : 0F, HUDFixture.Progress(c.key), c.what);
				foreach (string key in ResultKeys)
					if (key != c.key)
						Check.Equal(0F, HUDFixture.Progress(key), c.what + " completes nothing else: " + key);
			}
		}

		public void TestTheResultsShowTheStatisticsThenClearThemAndStoreTheLifetimeScore()
		{
			CHUD hud = HUDFixture.Take(0);
			CAchievementManager a = CAchievementManager.Instance;
			HUDFixture.Zero(CAchievementIds.Lifetime);
			a.m_LifetimeScore = 25000000;
			CHUD.s_StageStats s = Plain();
			s.m_BestCombo = 4; s.m_FourMatches = 3; s.m_TurnScoreTotal = 4321; s.m_TargetTotal = 55000;
			hud.m_Stats = s;
			hud.ShowResults();
			KorvoToolkit.UISpriteText values = GameObject.Find(CGameLiterals.ResultValuesName).GetComponent(typeof(KorvoToolkit.UISpriteText)) as KorvoToolkit.UISpriteText;
			Check.Equal("4\n1\n3\n0\n0\n0\n\n\n4321\n55000\n100000", values.Text, "the values beside the labels");
			KorvoToolkit.UISpriteText bands = GameObject.Find(CGameLiterals.ResultSpecialNames[5]).GetComponent(typeof(KorvoToolkit.UISpriteText)) as KorvoToolkit.UISpriteText;
			Check.Equal("1", bands.Text, "the band count");
			Check.Equal(0, hud.m_Stats.m_Overshoot, "cleared");
			Check.Equal(0, hud.m_Stats.m_TargetTotal, "cleared by a fresh record");
			Check.True(a.m_EnergyStreak, "the energy streak starts");
			Check.Equal(25000000, PlayerPrefs.GetInt(CGameLiterals.LifetimeScoreKey), "the lifetime score stored");
			Check.Equal(0.5F, HUDFixture.Progress(CAchievementIds.Lifetime), "reported as a share of 50 000 000");
		}
	}

	public class AchievementTests : IDisposable
	{
		readonly List<string> reported = new List<string>();
		List<GameCenterAchievement> loaded;

		void Reported(string id) { reported.Add(id); }
		void Loaded(List<GameCenterAchievement> list) { loaded = list; }

		public AchievementTests()
		{
			GameCenterManager.achievementReportedEvent += Reported;
			GameCenterManager.achievementsLoadedEvent += Loaded;
		}

		public void Dispose()
		{
			GameCenterManager.achievementReportedEvent -= Reported;
			GameCenterManager.achievementsLoadedEvent -= Loaded;
		}

		static CAchievementManager Manager()
		{
			CAchievementManager a = CAchievementManager.Instance;
			a.m_PopupText.Text = "";
			return a;
		}

		// The manager sets itself up at its Start, and the catalogue's titles
		// arrive through the message queue after that.
		static bool Ready()
		{
			CAchievementManager a = CAchievementManager.Instance;
			return a.m_PopupText != null && a.m_Metadata != null;
		}

		public IEnumerator TestALowerReportKeepsTheStoredProgress()
		{
			for (int i = 0; i < 10 && !Ready(); i++) yield return null;
			CAchievementManager a = Manager();
			HUDFixture.Zero(CAchievementIds.Extra1);
			a.ReportProgress(CAchievementIds.Extra1, 0.7F);
			a.ReportProgress(CAchievementIds.Extra1, 0.5F);
			Check.Equal(0.7F, HUDFixture.Progress(CAchievementIds.Extra1), "0.7 stays");
			a.ReportProgress(CAchievementIds.Extra1, -1F);
			Check.Equal(0.7F, HUDFixture.Progress(CAchievementIds.Extra1), "a negative report is ignored");
			Check.Equal("", a.m_PopupText.Text, "no popup below 1");
		}

		public IEnumerator TestCompletingShowsTheCataloguesTitleOnceAndReportsAHundredPercent()
		{
			for (int i = 0; i < 10 && !Ready(); i++) yield return null;
			CAchievementManager a = Manager();
			HUDFixture.Zero(CAchievementIds.Extra2);
			Check.True(a.m_Metadata != null && a.m_Metadata.Count == 28, "the catalogue's titles arrived");
			a.ReportProgress(CAchievementIds.Extra2, 1.7F);
			Check.Equal(1F, HUDFixture.Progress(CAchievementIds.Extra2), "capped at 1");
			Check.Equal("Cube Veteran", a.m_PopupText.Text, "the catalogue's title on the popup");
			Check.True(a.m_Popup.animation.IsPlaying("Popup Show"), "the popup plays");
			a.m_PopupText.Text = "";
			a.ReportProgress(CAchievementIds.Extra2, 1F);
			Check.Equal("", a.m_PopupText.Text, "a completed achievement shows no second popup");
			yield return null;
			Check.Equal(1, reported.FindAll(id => id == CAchievementIds.Extra2).Count, "reported once");
			GameCenterBinding.getAchievements();
			yield return null;
			Check.True(loaded != null, "the service's list");
			GameCenterAchievement done = loaded.Find(x => x.identifier == CAchievementIds.Extra2);
			Check.True(done != null && done.completed, "completed at the service");
			Check.Near(100F, done.percentComplete, 0F, "at 100 percent");
		}

		public IEnumerator TestAnUnknownKeyIsIgnored()
		{
			for (int i = 0; i < 10 && !Ready(); i++) yield return null;
			CAchievementManager a = Manager();
			a.ReportProgress("korvo.no.such", 1F);
			Check.True(!PlayerPrefs.HasKey("korvo.no.such"), "not stored");
			Check.Equal("", a.m_PopupText.Text, "no popup");
		}

		public IEnumerator TestTitlesFallBackToTheDefault()
		{
			for (int i = 0; i < 10 && !Ready(); i++) yield return null;
			CAchievementManager a = Manager();
			Check.Equal(CGameLiterals.DefaultTitle, a.GetTitle("korvo.no.such"), "no such title");
			List<GameCenterAchievementMetadata> kept = a.m_Metadata;
			a.m_Metadata = null;
			Check.Equal(CGameLiterals.DefaultTitle, a.GetTitle(CAchievementIds.Share), "no metadata");
			a.m_Metadata = kept;
			Check.Equal("Sharing Is Caring", a.GetTitle(CAchievementIds.Share), "from the catalogue");
		}

		public void TestTheFirstRunWritesTwentyEightZerosAndBothCounters()
		{
			List<string> distinct = new List<string>();
			foreach (string key in CAchievementIds.All)
			{
				Check.True(!distinct.Contains(key), key + " once");
				distinct.Add(key);
				PlayerPrefs.SetFloatOrRaise(key, 0.25F);
			}
			Check.Equal(28, distinct.Count, "28 achievements");
			Check.Equal(CAchievementIds.Millionaire, CAchievementIds.All[12], "the millionaire is the thirteenth");
			CAchievementManager.FirstRun();
			foreach (string key in CAchievementIds.All)
				Check.Equal(0F, PlayerPrefs.GetFloat(key, -1F), key);
			Check.Equal(1, PlayerPrefs.GetInt(CGameLiterals.AchievementFirstRunKey), "the flag");
			Check.Equal(0, PlayerPrefs.GetInt(CGameLiterals.LifetimeScoreKey, -1), "the lifetime score");
			Check.Equal(0, PlayerPrefs.GetInt(CGameLiterals.Variant4CounterKey, -1), "the counter");
		}

		public IEnumerator TestTheResendReportsEveryAchievementAfterAMinute()
		{
			// The scene's own resend (a minute after start-up) has passed first.
			while (Time.time < 61F) yield return new WaitForSeconds(1F);
			reported.Clear();
			CAchievementManager.Instance.StartResend();
			float start = Time.time;
			while (Time.time < start + 59F) yield return new WaitForSeconds(1F);
			Check.Equal(0, reported.Count, "nothing before the minute");
			while (Time.time < start + 61F) yield return new WaitForSeconds(1F);
			foreach (string key in CAchievementIds.All)
				Check.Equal(1, reported.FindAll(id => id == key).Count, key + " once");
			Check.Equal(28, reported.Count, "all 28");
		}
	}
}
