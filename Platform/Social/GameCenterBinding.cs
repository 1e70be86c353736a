using System;
using System.Runtime.InteropServices;

// The Game Center calls of the social plug-ins: each forwards to the native
// entry of the same family. Calls answer later, through the plug-in message
// queue, as events of GameCenterManager; every call makes sure the manager's
// object exists to receive them.
public static class GameCenterBinding
{
	[DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _gameCenterIsGameCenterAvailable();
	[DllImport("__Internal")] static extern void _gameCenterAuthenticateLocalPlayer();
	[DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _gameCenterIsPlayerAuthenticated();
	[DllImport("__Internal")] static extern string _gameCenterPlayerAlias();
	[DllImport("__Internal")] static extern string _gameCenterPlayerIdentifier();
	[DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _gameCenterIsUnderage();
	[DllImport("__Internal")] static extern void _gameCenterRetrieveFriends();
	[DllImport("__Internal")] static extern void _gameCenterLoadPlayerData(string playerIds);
	[DllImport("__Internal")] static extern void _gameCenterLoadLeaderboardCategoryTitles();
	[DllImport("__Internal")] static extern void _gameCenterReportScore(long score, string category);
	[DllImport("__Internal")] static extern void _gameCenterShowLeaderboardWithTimeScope(int timeScope);
	[DllImport("__Internal")] static extern void _gameCenterShowLeaderboardWithTimeScopeAndCategoryId(int timeScope, string category);
	[DllImport("__Internal")] static extern void _gameCenterRetrieveScores([MarshalAs(UnmanagedType.I1)] bool friendsOnly, int timeScope, int start, int end);
	[DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForCategory([MarshalAs(UnmanagedType.I1)] bool friendsOnly, int timeScope, int start, int end, string category);
	[DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForPlayerId(string playerId);
	[DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForPlayerIdAndCategory(string playerId, string category);
	[DllImport("__Internal")] static extern void _gameCenterReportAchievement(string identifier, float percent);
	[DllImport("__Internal")] static extern void _gameCenterGetAchievements();
	[DllImport("__Internal")] static extern void _gameCenterResetAchievements();
	[DllImport("__Internal")] static extern void _gameCenterShowAchievements();
	[DllImport("__Internal")] static extern void _gameCenterRetrieveAchievementMetadata();

	public static bool isGameCenterAvailable()
	{
		return _gameCenterIsGameCenterAvailable();
	}

	public static void authenticateLocalPlayer()
	{
		GameCenterManager.Ensure();
		_gameCenterAuthenticateLocalPlayer();
	}

	public static bool isPlayerAuthenticated()
	{
		return _gameCenterIsPlayerAuthenticated();
	}

	public static string playerAlias()
	{
		return _gameCenterPlayerAlias() ?? "";
	}

	public static string playerIdentifier()
	{
		return _gameCenterPlayerIdentifier() ?? "";
	}

	public static bool isUnderage()
	{
		return _gameCenterIsUnderage();
	}

	public static void retrieveFriends()
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveFriends();
	}

	public static void loadPlayerData(string[] playerIds)
	{
		GameCenterManager.Ensure();
		_gameCenterLoadPlayerData(string.Join(",", playerIds ?? new string[0]));
	}

	public static void loadLeaderboardTitles()
	{
		GameCenterManager.Ensure();
		_gameCenterLoadLeaderboardCategoryTitles();
	}

	public static void reportScore(long score, string category)
	{
		GameCenterManager.Ensure();
		_gameCenterReportScore(score, category ?? "");
	}

	public static void showLeaderboardWithTimeScope(int timeScope)
	{
		_gameCenterShowLeaderboardWithTimeScope(timeScope);
	}

	public static void showLeaderboardWithTimeScopeAndCategory(int timeScope, string category)
	{
		_gameCenterShowLeaderboardWithTimeScopeAndCategoryId(timeScope, category ?? "");
	}

	public static void retrieveScores(bool friendsOnly, int timeScope, int start, int end)
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveScores(friendsOnly, timeScope, start, end);
	}

	public static void retrieveScores(bool friendsOnly, int timeScope, int start, int end, string category)
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveScoresForCategory(friendsOnly, timeScope, start, end, category ?? "");
	}

	public static void retrieveScoresForPlayerId(string playerId)
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveScoresForPlayerId(playerId ?? "");
	}

	public static void retrieveScoresForPlayerId(string playerId, string category)
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveScoresForPlayerIdAndCategory(playerId ?? "", category ?? "");
	}

	public static void reportAchievement(string identifier, float percent)
	{
		GameCenterManager.Ensure();
		_gameCenterReportAchievement(identifier ?? "", percent);
	}

	public static void getAchievements()
	{
		GameCenterManager.Ensure();
		_gameCenterGetAchievements();
	}

	public static void resetAchievements()
	{
		GameCenterManager.Ensure();
		_gameCenterResetAchievements();
	}

	public static void showAchievements()
	{
		_gameCenterShowAchievements();
	}

	public static void retrieveAchievementMetadata()
	{
		GameCenterManager.Ensure();
		_gameCenterRetrieveAchievementMetadata();
	}
}
