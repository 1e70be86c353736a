// The literals of play: the turns' popups, the
// popup service, the sound player's objects, clips and preferences.
public static partial class CGameLiterals
{
	public const string NoModeController = "There is no mode controller in the scene";
	public const string NoSoundPlayer = "There is no sound player in the scene";
	public const string NoPopupManager = "There is no popup manager in the scene";

	// The name the faces' tiles carry: the tile prefab's, as cloned.
	public const string TileObjectName = TileName + "(Clone)";

	// Text popups of the scoring rows.
	public const string PopupAllFaces = "All Faces!";
	public const string PopupCorners = "Corners!";
	public const string PopupDoubleLine = "Cross Fire!";
	public const string PopupRecolour = "Recolour!";
	public const string PopupBand = "Band!";
	public const string PopupLine = "Ring!";
	public const string PopupFace = "Face Sweep!";
	public const string PopupOpposite = "Opposites!";
	public const string PopupCornerTriple = "Corner!";
	public const string PopupCombo = "Combo!";
	public const string PopupTest = "Test";

	// The popup prefab and the messages its text script answers.
	public const string PopupPrefab = "Popups/Popup";
	public const string NumberMessage = "SetNumber";
	public const string ComboMessage = "SetTextOnTop";
	public const string TextMessage = "SetText";
	public const string SpriteTextType = "SpriteText";

	// The sound player's objects, the class of the game music's switch
	// component and the folder of the effect clips.
	public const string SoundPlayerObject = "Sound Player";
	public const string GameMusicObject = "Game Music";
	public const string MenuMusicObject = "Menu Music";
	public const string EffectSourceObject = "Effects Sound";
	public static readonly string[] ExtraSoundObjects = { "Click Sound A", "Click Sound B", "Click Sound C", "Ambient Sound" };
	public const string MusicSwitchClass = "AudioLowPassFilter";
	public const string EffectClipPrefix = "Sounds/";

	// Preference keys written at the first run.
	public const string FirstRunKey = "FirstRun";
	public const string MusicVolumeKey = "MusicVolume";
	public const string EffectsVolumeKey = "EffectsVolume";
	public const string RotationSensitivityKey = "Sensitivity";
	public const string LowDetailKey = "LowDetail";
	public const string SpareFloatKey = "Brightness";
}
