// The literals of the screen flow: the play screen's objects, the classes
// looked up by name, the touch targets, the controller's prefabs, levels,
// preference keys and log lines.
public static partial class CGameLiterals
{
	public const string FlowMissing = "Screen flow: not found, skipped: ";

	// Classes looked up by name.
	public const string CameraEffectClass = "ColorOffsetEffect";
	public const string GameMenuButtonClass = "CGameMenuButton";
	public const string TiltCameraClass = "CTiltCamera";
	public const string SliderClass = "UISlider";
	public const string ButtonClass = "UIButton";

	// The play screen.
	public const string PauseButtonName = "Pause";
	public const string PlayOverlayName = "Play Overlay";
	// The page that leaves at once instead of animating away: the playing
	// page holds only the pause button.
	public const string JumpingPageName = "PagePlaying";
	// The camera picture's layer in the AR game.
	public const int PictureLayer = 9;

	// Touch picking: the tag and the two targets' names.
	public const string TouchTag = "Player";
	public static readonly string[] TouchTargetNames = { "Touch Target A", "Touch Target B" };
	public const float TouchDistance = 100F;
}
