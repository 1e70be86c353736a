// The literals of the menus: object, page, button and prefab names, the
// preference keys the options page reads and writes, materials, links and
// leaderboard categories.
public static class CMenuLiterals
{
	// The preference entries are the sound player's (CGameLiterals); the
	// sensitivity key also names the sensitivity slider's object.
	public const string SensitivityKey = CGameLiterals.RotationSensitivityKey;

	// The main menu's objects.
	public const string MenuRendererName = "Menu Backdrop";
	public const string ScoreTableName = "Score Table";
	public const string RecalibrateName = "Recalibrate";
	public const string CameraName = "Main Camera";
	public const string SecondCameraName = "Board Camera";
	public const string PreviewName = "Kind Preview";
	public const string MusicSliderName = "Music Slider";
	public const string EffectsSliderName = "Effects Slider";
	public const string LowDetailToggleName = "Low Detail";
	public const string DeviceLimitedName = "Kind AR";
	// The click sounds: three of the sound player's extra sources.
	public static readonly string[] SoundObjects = {
		CGameLiterals.ExtraSoundObjects[0], CGameLiterals.ExtraSoundObjects[1], CGameLiterals.ExtraSoundObjects[2] };
	// Buttons whose sprite CMenuButton keeps.
	public const string SpriteButtonA = "Title Logo";
	public const string SpriteButtonB = "Kind Badge";

	// Button names by page; the back buttons share one name.
	public const string Back = "Back";
	// Indexed by the variant each chooses.
	public static readonly string[] KindButtons = { "Kind Classic", "Kind Timed", "Kind Moves", "Kind Zen", DeviceLimitedName };
	public const string Options = "Options";
	public const string More = "More";
	public const string Play = "Play";
	public const string Achievements = "Achievements";
	public const string Leaderboard = "Leaderboard";
	public const string Help = "Help";
	public static readonly string[] LinkButtons = { "Link Site", "Link Facebook", "Link Twitter", "Link Rate" };
	public static readonly string[] Links = {
		"https://korvo.example/cube", "https://korvo.example/cube/facebook", "https://korvo.example/cube/twitter",
		"https://korvo.example/cube/rate" };
	public const string Start = "Start";
	public const string Info = "Info";

	// The kinds' preview materials (resources), by variant.
	public static readonly string[] KindMaterials = {
		"Menu/Kind Classic", "Menu/Kind Timed", "Menu/Kind Moves", "Menu/Kind Zen", "Menu/Kind AR" };
	// Score-cell prefabs of the two tables (rank, name, score).
	public static readonly string[] MenuCellPrefabs = { "Menu/Rank Cell", "Menu/Name Cell", "Menu/Score Cell" };
	public static readonly string[] GameCellPrefabs = { "Play/Rank Cell", "Play/Name Cell", "Play/Score Cell" };
	public static readonly string[] ColumnNames = { "Rank Column", "Name Column", "Score Column" };
	public const string NamePlaceholder = "---";

	// Subjects (their text forms) whose moves and scales also release the ready flag.
	public const string MenuMoveSubject = "Back (KorvoEngine.GameObject)";
	public const string MenuScaleSubject = "Play (KorvoEngine.GameObject)";
	public const string GameMoveSubject = "Resume (KorvoEngine.GameObject)";
	public const string GameScaleSubject = "Pause (KorvoEngine.GameObject)";

	// The in-game menu's objects.
	public const string GameRecalibrateName = "Play Recalibrate";
	public const string GameMenuMusicName = CGameLiterals.MenuMusicObject;

	// Log prefix of the restored sensitivity.
	public const string SensitivityLog = "Sensitivity restored: ";
}
