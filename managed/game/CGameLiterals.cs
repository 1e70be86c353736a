// Every literal of the board in one place: resource paths, object names and
// the environment variables through which the player's test options reach
// the scripts.
public static partial class CGameLiterals
{
	// Environment set by the player's --seed and --board options.
	public const string SeedVariable = "KORVO_SEED";
	public const string BoardVariable = "KORVO_BOARD";

	// Object names.
	public const string TileName = "Tile";
	public const string CameraName = "Main Camera";
	public static readonly string[] FaceNames = { "Face Front", "Face Right", "Face Back", "Face Left", "Face Top", "Face Bottom" };

	// Prefabs of the board.
	public const string TilePrefab = "Board/Tile";
	public const string FacePrefab = "Board/Face";
	public const string BodyPrefab = "Board/Body";
	public const string MarkerPrefab = "Board/Marker";

	// Materials of the colour manager: prefix + enumeration member name.
	public const string TileMaterialPrefix = "Materials/Tile/";
	public const string LowDetailSuffix = " Low";
	public const string TextMaterialPrefix = "Materials/Text/";
	public const string HighlightMaterialPrefix = "Materials/Highlight/";
	// One prefix per special slot 0 ... 8 (kinds 8, 4, 2, 0x80, 0x100, 0x10, 0x20, 0x40, 0x400).
	public static readonly string[] SpecialMaterialPrefixes = {
		"Materials/Band/", "Materials/Ring/", "Materials/Face/", "Materials/Opposite/",
		"Materials/All/", "Materials/Corners/", "Materials/Rings/", "Materials/Recolour/", "Materials/Bonus/"
	};
	public static readonly string[] SpecialPrefabs = {
		"Overlays/Band", "Overlays/Ring", "Overlays/Face", "Overlays/Opposite",
		"Overlays/All", "Overlays/Corners", "Overlays/Rings", "Overlays/Recolour", "Overlays/Bonus"
	};

	// Effects of the effect store.
	public const string ModelPrefab = "Board/Model";
	public const string ColourEffectPrefix = "Effects/Burst ";
	// Special effects 0 ... 7.
	public static readonly string[] SpecialEffects = {
		"Effects/Rings", "Effects/Ring", "Effects/Face", "Effects/Band",
		"Effects/Corners", "Effects/All", "Effects/Opposite", "Effects/Recolour"
	};

	public const string NoColourManager = "There is no colour manager in the scene";
	public const string NoEffectManager = "There is no effect manager in the scene";
	public const string NoHUD = "There is no HUD in the scene";
}
