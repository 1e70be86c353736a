using System;
using System.Collections.Generic;
using KorvoEngine;

public class GameCenterLeaderboard
{
	public string categoryId;
	public string title;
}

public class GameCenterAchievementMetadata
{
	public string identifier;
	public string title;
	public string description;
	public int maximumPoints;
}

public class GameCenterAchievement
{
	public string identifier;
	public float percentComplete;
	public bool completed;
}

public class GameCenterScore
{
	public string category;
	public string playerId;
	public string alias;
	public long value;
	public string formattedValue;
	public int rank;
	public string date;
}

public class GameCenterPlayer
{
	public string playerId;
	public string alias;
}

// Receives the Game Center answers that the native side queues as messages
// to the object named "GameCenterManager" and raises them as events.
public class GameCenterManager : MonoBehaviour
{
	public const string ObjectName = "GameCenterManager";

	static GameCenterManager s_Instance;

	public static event Action playerAuthenticatedEvent;
	public static event Action<string> playerFailedToAuthenticateEvent;
	public static event Action<List<GameCenterLeaderboard>> categoriesLoadedEvent;
	public static event Action<List<GameCenterAchievementMetadata>> achievementMetadataLoadedEvent;
	public static event Action<List<GameCenterAchievement>> achievementsLoadedEvent;
	public static event Action<string> achievementReportedEvent;
	public static event Action achievementsResetEvent;
	public static event Action<string> scoreReportedEvent;
	public static event Action<List<GameCenterScore>> scoresLoadedEvent;
	public static event Action<List<GameCenterPlayer>> playerDataLoadedEvent;
	public static event Action<List<GameCenterPlayer>> friendsLoadedEvent;
	public static event Action<string> requestFailedEvent;

	// The manager that receives the answers: the one in the scene, else a new
	// object of that name that stays through level loads.
	public static void Ensure()
	{
		if (s_Instance != null) return;
		s_Instance = KorvoEngine.Object.FindFirstObjectOfType(typeof(GameCenterManager)) as GameCenterManager;
		if (s_Instance != null) return;
		GameObject o = new GameObject(ObjectName);
		s_Instance = o.AddComponent(typeof(GameCenterManager)) as GameCenterManager;
		Application.DontDestroyOnLoad(o);
	}

	void playerAuthenticated(string alias)
	{
		if (playerAuthenticatedEvent != null) playerAuthenticatedEvent();
	}

	void playerFailedToAuthenticate(string error)
	{
		if (playerFailedToAuthenticateEvent != null) playerFailedToAuthenticateEvent(error);
	}

	void categoriesLoaded(string json)
	{
		List<GameCenterLeaderboard> list = new List<GameCenterLeaderboard>();
		foreach (Dictionary<string, object> d in SocialJson.ParseObjects(json))
			list.Add(new GameCenterLeaderboard { categoryId = SocialJson.GetString(d, "categoryId"), title = SocialJson.GetString(d, "title") });
		if (categoriesLoadedEvent != null) categoriesLoadedEvent(list);
	}

	void achievementMetadataLoaded(string json)
	{
		List<GameCenterAchievementMetadata> list = new List<GameCenterAchievementMetadata>();
		foreach (Dictionary<string, object> d in SocialJson.ParseObjects(json))
			list.Add(new GameCenterAchievementMetadata {
				identifier = SocialJson.GetString(d, "identifier"), title = SocialJson.GetString(d, "title"),
				description = SocialJson.GetString(d, "description"), maximumPoints = (int)SocialJson.GetLong(d, "maximumPoints") });
		if (achievementMetadataLoadedEvent != null) achievementMetadataLoadedEvent(list);
	}

	void achievementsLoaded(string json)
	{
		List<GameCenterAchievement> list = new List<GameCenterAchievement>();
		foreach (Dictionary<string, object> d in SocialJson.ParseObjects(json))
			list.Add(new GameCenterAchievement {
				identifier = SocialJson.GetString(d, "identifier"), percentComplete = (float)SocialJson.GetDouble(d, "percentComplete"),
				completed = SocialJson.GetBool(d, "completed") });
		if (achievementsLoadedEvent != null) achievementsLoadedEvent(list);
	}

	void achievementReported(string identifier)
	{
		if (achievementReportedEvent != null) achievementReportedEvent(identifier);
	}

	void achievementsReset(string empty)
	{
		if (achievementsResetEvent != null) achievementsResetEvent();
	}

	void scoreReported(string category)
	{
		if (scoreReportedEvent != null) scoreReportedEvent(category);
	}

	void scoresLoaded(string json)
	{
		List<GameCenterScore> list = new List<GameCenterScore>();
		foreach (Dictionary<string, object> d in SocialJson.ParseObjects(json))
			list.Add(new GameCenterScore {
				category = SocialJson.GetString(d, "category"), playerId = SocialJson.GetString(d, "playerId"),
				alias = SocialJson.GetString(d, "alias"), value = SocialJson.GetLong(d, "value"),
				formattedValue = SocialJson.GetString(d, "formattedValue"), rank = (int)SocialJson.GetLong(d, "rank"),
				date = SocialJson.GetString(d, "date") });
		if (scoresLoadedEvent != null) scoresLoadedEvent(list);
	}

	static List<GameCenterPlayer> Players(string json)
	{
		List<GameCenterPlayer> list = new List<GameCenterPlayer>();
		foreach (Dictionary<string, object> d in SocialJson.ParseObjects(json))
			list.Add(new GameCenterPlayer { playerId = SocialJson.GetString(d, "playerId"), alias = SocialJson.GetString(d, "alias") });
		return list;
	}

	void playerDataLoaded(string json)
	{
		List<GameCenterPlayer> list = Players(json);
		if (playerDataLoadedEvent != null) playerDataLoadedEvent(list);
	}

	void friendsLoaded(string json)
	{
		List<GameCenterPlayer> list = Players(json);
		if (friendsLoadedEvent != null) friendsLoadedEvent(list);
	}

	void requestFailed(string error)
	{
		if (requestFailedEvent != null) requestFailedEvent(error);
	}
}
