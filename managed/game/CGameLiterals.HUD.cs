// The literals of the HUD, the achievements and the score table: object and
// resource names, preference keys, display texts and log lines.
public static partial class CGameLiterals
{
	public const string NoAchievementManager = "There is no achievement manager in the scene";
	public const string NoGameManager = "There is no game manager in the scene";

	// The leaderboard of each kind of game, variants 0 ... 4.
	public static readonly string[] Leaderboards = {
		"korvo.scores.classic", "korvo.scores.timed", "korvo.scores.survival", "korvo.scores.endless", "korvo.scores.ar"
	};

	// HUD objects, found by name at set-up.
	public const string ScoreTextName = "HUD Score";
	public const string RoundStageTextName = "HUD Round";
	public const string TimerTextName = "HUD Timer";
	public const string ScoreBarName = "HUD Score Bar";
	public const string TimerBarName = "HUD Timer Bar";
	public const string FlashEffectName = "Flash";
	public const string BackgroundAName = "Backdrop A";
	public const string BackgroundBName = "Backdrop B";
	public const string EnvironmentName = "Environment";
	public const string CubeName = "Cube";
	public const string CubeRotatorClass = "CCubeRotator";
	public const string GameOverTextName = "Final Score";
	// The panels moved 10 units along x and the objects on layer 9 moved 10
	// units along y when a round's results or the game-over page show.
	public static readonly string[] ResultPanels = { "HUD Left", "HUD Right" };
	public static readonly string[] ResultLayerObjects = { "HUD Score Bar", "HUD Timer Bar", "HUD Round" };
	public const int ResultLayer = 9;
	// The results page: the labels and the values, then one text per special
	// kind (corner sweep, double line, line, recolour, face sweep, band,
	// opposite face, all-face).
	public const string ResultLabelsName = "Results Labels";
	public const string ResultValuesName = "Results Values";
	public static readonly string[] ResultSpecialNames = {
		"Results Corners", "Results Rings", "Results Lines", "Results Recolours",
		"Results Faces", "Results Bands", "Results Opposites", "Results All"
	};

	// The bars' fill property and resources.
	public const string BarFillProperty = "_Cutoff";
	public const string BackdropMaterialPrefix = "Backdrops/Backdrop ";
	public const string StagePrefab = "HUD/Stage";
	public const string FlashPrefab = "HUD/Flash";

	// Texts.
	public const string RoundStageStart = "1 - 1";
	public const string RoundStageSeparator = " - ";
	public const string TimerStart = "2:00";
	public const string TimerPrefix = "";
	public const string TimerHurryPrefix = "! ";
	public const string TimerFormat = "0";
	public const string ComboPrefix = "Cascade x";
	public const string StageClearedText = "Stage clear!";
	public const string GameOverPrefix = "Score ";
	public const string ResultLabels = "Best combo\nCorner triples\nFour matches\nFive matches\nSix matches\nBest cascade\n\nTotal\nTurn points\nTargets\nOvershoot";
	public const string SnapshotTaken = "Score snapshot taken";
	public const string EnvironmentLoaded = "Environment level loaded";

	// Achievements: popup objects, preference keys and texts.
	public const string PopupName = "Achievement Popup";
	public const string PopupTextName = "Achievement Title";
	public const string AchievementFirstRunKey = "AchievementsInitialised";
	public const string LifetimeScoreKey = "LifetimeScore";
	public const string Variant4CounterKey = "ARGamesPlayed";
	public const string UnknownAchievement = "No such achievement: ";
	public const string NoMetadata = "The achievement titles have not arrived";
	public const string NoTitle = "No title for achievement ";
	public const string DefaultTitle = "Achievement unlocked";

	// The score table: key prefixes of game modes 2 and 3, the count suffix
	// and the row infixes; the name prompt.
	public const string TableKeyMode2 = "Scores3D";
	public const string TableKeyMode3 = "ScoresAR";
	public const string TableCountSuffix = "Count";
	public const string TableScoreInfix = "Score";
	public const string TableNameInfix = "Name";
	public const string EditorName = "Player";
	public const string NamePlaceholder = "Your name";
	public const int NameLength = 8;
	public const string TableRefused = "The score table could not be written: ";
}
