using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using KorvoEngine;

namespace KorvoEngineTests
{
	// The social plug-ins' bindings over the player's stand-in.
	public class SocialTests : IDisposable
	{
		[DllImport("__Internal")] static extern void KorvoSendMessage(string objectName, string methodName, string message);

		readonly List<string> reportedBoards = new List<string>();
		readonly List<int> reportedOnThread = new List<int>();
		List<GameCenterScore> scores;
		List<GameCenterLeaderboard> boards;

		void ScoreReported(string board)
		{
			reportedBoards.Add(board);
			reportedOnThread.Add(Thread.CurrentThread.ManagedThreadId);
		}
		void ScoresLoaded(List<GameCenterScore> list) { scores = list; }
		void BoardsLoaded(List<GameCenterLeaderboard> list) { boards = list; }

		public SocialTests()
		{
			GameCenterManager.scoreReportedEvent += ScoreReported;
			GameCenterManager.scoresLoadedEvent += ScoresLoaded;
			GameCenterManager.categoriesLoadedEvent += BoardsLoaded;
		}

		public void Dispose()
		{
			GameCenterManager.scoreReportedEvent -= ScoreReported;
			GameCenterManager.scoresLoadedEvent -= ScoresLoaded;
			GameCenterManager.categoriesLoadedEvent -= BoardsLoaded;
		}

		public void TestEverySymbolTheBindingsImportResolvesInThePlayer()
		{
			int count = 0;
			foreach (Type binding in new Type[] { typeof(GameCenterBinding), typeof(FacebookBinding) })
			{
				foreach (MethodInfo m in binding.GetMethods(BindingFlags.Static | BindingFlags.NonPublic))
				{
					if ((m.Attributes & MethodAttributes.PinvokeImpl) == 0) continue;
					// Binds the native entry without calling it; a missing one throws.
					Marshal.Prelink(m);
					count++;
				}
			}
			Check.Equal(21 + 12, count, "the imports of both bindings");
		}

		public IEnumerator TestAnAnswerQueuedOnAnotherThreadArrivesOnceOnTheMainThread()
		{
			int main = Thread.CurrentThread.ManagedThreadId;
			GameCenterManager.Ensure();
			Thread sender = new Thread(() => KorvoSendMessage(GameCenterManager.ObjectName, "scoreReported", "korvo.thread"));
			sender.Start();
			sender.Join();
			Check.Equal(0, reportedBoards.Count, "nothing arrives inside the call");
			for (int i = 0; i < 3; i++) yield return null;
			Check.Equal(1, reportedBoards.FindAll(b => b == "korvo.thread").Count, "once");
			Check.Equal(main, reportedOnThread[reportedBoards.IndexOf("korvo.thread")], "on the main thread");
		}

		public IEnumerator TestAScoreAboveTwoToTheThirtyTwoIsStoredExactly()
		{
			GameCenterBinding.authenticateLocalPlayer();
			yield return null;
			Check.True(GameCenterBinding.isPlayerAuthenticated(), "the local player");
			Check.True(GameCenterBinding.playerAlias().Length > 0, "has an alias");
			long big = (1L << 32) * 3 + 5;
			GameCenterBinding.reportScore(big, "korvo.scores.big");
			yield return null;
			Check.True(reportedBoards.Contains("korvo.scores.big"), "reported");
			GameCenterBinding.retrieveScores(false, 2, 1, 10, "korvo.scores.big");
			yield return null;
			Check.True(scores != null && scores.Count >= 1, "read back");
			Check.Equal(big, scores[0].value, "exactly");
			Check.Equal(GameCenterBinding.playerIdentifier(), scores[0].playerId, "the local player's");
		}

		public IEnumerator TestTheLeaderboardsComeFromTheCatalogue()
		{
			GameCenterBinding.loadLeaderboardTitles();
			yield return null;
			Check.True(boards != null, "delivered");
			Check.Equal(5, boards.Count, "five leaderboards");
			Check.Equal("korvo.scores.classic", boards[0].categoryId, "the first");
			Check.Equal("Classic", boards[0].title, "its title");
		}

		public IEnumerator TestTheSocialSessionStartsLoggedOutAndPostsOnlyOnceLoggedIn()
		{
			int succeeded = 0, failed = 0;
			Action ok = () => succeeded++;
			Action<string> bad = e => failed++;
			FacebookManager.postSucceededEvent += ok;
			FacebookManager.postFailedEvent += bad;
			try
			{
				FacebookBinding.init("000000000000");
				Check.True(!FacebookBinding.isLoggedIn(), "logged out at first");
				Check.Equal("", FacebookBinding.getAccessToken(), "no token");
				FacebookBinding.postMessageWithLinkAndLinkToImage("my score", "http://korvo.invalid", "Korvo", "http://korvo.invalid/i.png", "cube");
				yield return null;
				Check.Equal(1, failed, "refused while logged out");
				FacebookBinding.login();
				yield return null;
				Check.True(FacebookBinding.isLoggedIn(), "logged in when asked");
				Check.True(FacebookBinding.getAccessToken().Length > 0, "a session token");
				FacebookBinding.postMessageWithLinkAndLinkToImage("my score", "http://korvo.invalid", "Korvo", "http://korvo.invalid/i.png", "cube");
				yield return null;
				Check.Equal(1, succeeded, "into the outbox");
				FacebookBinding.logout();
				yield return null;
				Check.True(!FacebookBinding.isLoggedIn(), "logged out again");
			}
			finally
			{
				FacebookManager.postSucceededEvent -= ok;
				FacebookManager.postFailedEvent -= bad;
			}
		}
	}
}
