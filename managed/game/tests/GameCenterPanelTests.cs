using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Hands over the control-id list the GUI manager gives its GUI method.
	public class PanelGUIProbe : MonoBehaviour
	{
		public IDList list;

		void OnGUI()
		{
			if (list == null)
				list = (IDList)typeof(GUIUtility).GetField("currentIDList", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
		}
	}

	// The game-service test panel over the player's social stand-in: its
	// layout, its buttons before the plug-in's lists arrive (and with empty
	// ones), and after them.
	public class GameCenterPanelTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly List<string> logged = new List<string>();
		readonly List<string> scoreReports = new List<string>();
		readonly List<string> achievementReports = new List<string>();
		int resets;
		List<GameCenterScore> scores;
		List<GameCenterAchievement> achievements;
		List<GameCenterPlayer> friends;

		void ScoreReported(string category) { scoreReports.Add(category); }
		void AchievementReported(string id) { achievementReports.Add(id); }
		void Reset() { ++resets; }
		void ScoresLoaded(List<GameCenterScore> list) { scores = list; }
		void AchievementsLoaded(List<GameCenterAchievement> list) { achievements = list; }
		void FriendsLoaded(List<GameCenterPlayer> list) { friends = list; }

		public GameCenterPanelTests()
		{
			GameCenterManager.scoreReportedEvent += ScoreReported;
			GameCenterManager.achievementReportedEvent += AchievementReported;
			GameCenterManager.achievementsResetEvent += Reset;
			GameCenterManager.scoresLoadedEvent += ScoresLoaded;
			GameCenterManager.achievementsLoadedEvent += AchievementsLoaded;
			GameCenterManager.friendsLoadedEvent += FriendsLoaded;
			Application.SetLogHandler((text, stack, type) => logged.Add(text));
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			GameCenterManager.scoreReportedEvent -= ScoreReported;
			GameCenterManager.achievementReportedEvent -= AchievementReported;
			GameCenterManager.achievementsResetEvent -= Reset;
			GameCenterManager.scoresLoadedEvent -= ScoresLoaded;
			GameCenterManager.achievementsLoadedEvent -= AchievementsLoaded;
			GameCenterManager.friendsLoadedEvent -= FriendsLoaded;
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		CGameCenterTestGUI MakePanel()
		{
			GameObject o = new GameObject("Game Center Test Panel");
			made.Add(o);
			return o.AddComponent(typeof(CGameCenterTestGUI)) as CGameCenterTestGUI;
		}

		static IEnumerator Frames(int n)
		{
			for (int i = 0; i < n; ++i) yield return null;
		}

		int Logged(string text)
		{
			return logged.FindAll(line => line.Contains(text)).Count;
		}

		public void TestTheButtonsSitInTwoColumns()
		{
			object[][] cases = {
				new object[] { 1, 1, new Rect(10F, 5F, 180F, 40F) },
				new object[] { 1, 7, new Rect(10F, 5F + 6F * 45F, 180F, 40F) },
				new object[] { 2, 1, new Rect(200F, 5F, 180F, 40F) },
				new object[] { 2, 4, new Rect(200F, 5F + 3F * 45F, 180F, 40F) },
			};
			foreach (object[] c in cases)
				Check.Equal((Rect)c[2], CGameCenterTestGUI.ButtonRect((int)c[0], (int)c[1]), "button " + c[0] + ", " + c[1]);
		}

		// Pressed before its start-up (no list has reached it yet), then with
		// empty lists delivered: the presses are synchronous, the answers they
		// would cause come later.
		public IEnumerator TestReportButtonsWaitForTheirLists()
		{
			GameCenterBinding.authenticateLocalPlayer();
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			scoreReports.Clear();
			CGameCenterTestGUI panel = MakePanel();
			for (int round = 0; round < 2; ++round)
			{
				string when = round == 0 ? " before the lists" : " with empty lists";
				if (round == 1)
				{
					panel.OnLeaderboardsLoaded(new List<GameCenterLeaderboard>());
					panel.OnAchievementInfosLoaded(new List<GameCenterAchievementMetadata>());
				}
				logged.Clear();
				panel.Press(1, 4);
				panel.Press(2, 3);
				panel.Press(2, 5);
				panel.Press(2, 6);
				Check.Equal(0, Logged("Reporting achievement progress"), "no achievement reported" + when);
				Check.Equal(0, Logged("Reporting a score"), "no score reported" + when);
				Check.Equal(2, Logged(CGameCenterTestGUI.NoLeaderboards), "the two score requests log instead" + when);
			}
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.Equal(0, scoreReports.Count, "no score reached the service");
			Check.True(scores == null, "no scores were requested");
			// Meanwhile the panel drew its fourteen buttons.
			Check.Equal(0, Logged("Exception"), "drawn without an exception");
		}

		// A click (press and release) at a button's centre, given to the
		// panel's GUI method as the GUI manager gives events: the button's
		// action runs, once, on the release.
		public IEnumerator TestAClickOnAButtonRunsItsAction()
		{
			GameObject holder = new GameObject("Panel GUI Probe");
			made.Add(holder);
			PanelGUIProbe probe = holder.AddComponent(typeof(PanelGUIProbe)) as PanelGUIProbe;
			CGameCenterTestGUI panel = MakePanel();
			for (int i = 0; i < 5 && probe.list == null; ++i) yield return null;
			Check.True(probe.list != null, "the probe's GUI pass handed over its id list");
			GameCenterBinding.authenticateLocalPlayer();
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			MethodInfo onGUI = typeof(CGameCenterTestGUI).GetMethod("OnGUI", BindingFlags.Instance | BindingFlags.NonPublic);
			Rect alias = CGameCenterTestGUI.ButtonRect(2, 1);
			Vector2 centre = new Vector2(alias.x + alias.width / 2F, alias.y + alias.height / 2F);
			logged.Clear();
			foreach (EventType type in new[] { EventType.MouseDown, EventType.MouseUp })
			{
				GUIUtility.BeginGUI(new Event(type, centre), 0, probe.GetInstanceID(), false, probe.list);
				onGUI.Invoke(panel, null);
				GUIUtility.EndGUI(0, 0, probe.list);
				Check.Equal(type == EventType.MouseUp ? 1 : 0, Logged("Player alias: "), "the alias logged after " + type);
			}
			// A click between the columns presses nothing.
			Vector2 between = new Vector2(195F, centre.y);
			foreach (EventType type in new[] { EventType.MouseDown, EventType.MouseUp })
			{
				GUIUtility.BeginGUI(new Event(type, between), 0, probe.GetInstanceID(), false, probe.list);
				onGUI.Invoke(panel, null);
				GUIUtility.EndGUI(0, 0, probe.list);
			}
			Check.Equal(1, Logged("Player alias: "), "nothing more between the columns");
			Check.Equal(0, Logged(CGameCenterTestGUI.NoLeaderboards), "no other button ran");
		}

		public IEnumerator TestTheButtonsReachTheServiceOnceTheListsArrived()
		{
			CGameCenterTestGUI panel = MakePanel();
			yield return null;  // its Start subscribes to the plug-in's events
			panel.Press(1, 1);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.True(GameCenterBinding.isPlayerAuthenticated(), "authenticated by button 1, 1");
			panel.Press(2, 1);
			Check.Equal(1, Logged("Player alias: " + GameCenterBinding.playerAlias()), "the alias logged");

			panel.Press(2, 2);
			panel.Press(1, 2);
			for (IEnumerator e = Frames(3); e.MoveNext(); ) yield return e.Current;
			Check.True(panel.m_Leaderboards != null && panel.m_Leaderboards.Count == 5, "the catalogue's leaderboards arrived");
			Check.True(panel.m_AchievementInfos != null && panel.m_AchievementInfos.Count > 0, "the achievement descriptions arrived");
			string board = panel.m_Leaderboards[0].categoryId;
			string first = panel.m_AchievementInfos[0].identifier;

			panel.Press(2, 3);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.Equal(1, Logged("Reporting a score to " + board), "the category logged");
			Check.True(scoreReports.Count == 1 && scoreReports[0] == board, "a score reported to the first category");
			panel.Press(2, 6);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.True(scores != null && scores.Count > 0, "the player's scores in that category");
			GameCenterScore mine = scores.Find(s => s.category == board && s.playerId == GameCenterBinding.playerIdentifier());
			Check.True(mine != null && mine.value >= 1 && mine.value <= 99998, "the reported score is the player's, in 1 ... 99998");
			scores = null;
			panel.Press(2, 5);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.True(scores != null && scores.Count >= 1 && scores.Count <= 25, "ranks 1 ... 25 of everyone");

			// A reset first: progress is never lowered at the service.
			panel.Press(1, 6);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.Equal(1, resets, "the achievements reset");
			logged.Clear();
			panel.Press(1, 4);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			// (The game's achievement manager reports its stored progress too.)
			Check.True(achievementReports.Contains(first), "progress for the first description");
			string line = logged.Find(l => l.StartsWith("Reporting achievement progress "));
			Check.True(line != null, "the percentage logged");
			int percent = int.Parse(line.Substring("Reporting achievement progress ".Length));
			Check.True(percent >= 2 && percent <= 59, "a percentage in 2 ... 59: " + percent);
			panel.Press(1, 3);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			GameCenterAchievement reported = achievements == null ? null : achievements.Find(a => a.identifier == first);
			Check.True(reported != null, "the player's achievements hold it");
			Check.Near((float)percent, reported.percentComplete, 0F, "at the logged percentage");

			panel.Press(2, 7);
			for (IEnumerator e = Frames(2); e.MoveNext(); ) yield return e.Current;
			Check.True(friends != null, "the friends requested");
			panel.Press(1, 5);
			panel.Press(2, 4);
			Check.Equal(1, Logged("Game Center achievements"), "the achievements view");
			Check.True(Logged("Game Center leaderboard") >= 1, "the leaderboard view");
			Check.Equal(0, Logged("Exception"), "no exception");
		}
	}
}
