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
	// The page that leaves at once instead of animating away: the options
	// page, whose sliders and recalibrate button the play menu neither fades
	// nor scales, so that nothing of it stays over the board.
	public const string JumpingPageName = "PageOptions";
	// The camera picture's layer in the AR game.
	public const int PictureLayer = 9;

	// Touch picking: the tag and the two targets' names.
	public const string TouchTag = "Player";
	public static readonly string[] TouchTargetNames = { "Touch Target A", "Touch Target B" };
	public const float TouchDistance = 100F;

	// The in-game menu's buttons: the resume, continue and back buttons
	// share one name, the two quits another.
	public const string ResumeButtonName = "Resume";
	public const string QuitButtonName = "Quit";
	public const string OptionsButtonName = "Options";
	public const string AchievementsButtonName = "Achievements";
	public const string LeaderboardButtonName = "Leaderboard";
	public const string ReplayButtonName = "Replay";
	public const string ShareButtonName = "Share";
	// The button whose sprite the in-game button keeps.
	public const string SpriteButtonName = "Pause";
	public const string InGameTapLog = "In-game button on page ";

	// The Facebook share: the message is lead + score + middle + kind + end.
	public const string ShareLead = "I scored ";
	public const string ShareMiddle = " points in ";
	public const string ShareEnd = " on the Korvo cube!";
	public static readonly string[] ShareModeTexts = { "Classic", "Timed", "Moves", "Zen", "Augmented" };
	public const string ShareLink = "https://korvo.example/cube";
	public const string ShareLinkName = "Korvo Cube";
	public const string ShareImageLink = "https://korvo.example/cube/icon.png";
	public const string ShareCaption = "The puzzle on a cube";
	public const string SnapshotFile = "score.png";
	// The controller: prefabs (resources), objects, the AR kit's classes,
	// preference keys, the social identifiers and its log lines.
	// The main menu prefab the sample bundle carries.
	public const string MenuPrefab = "Menu/Main Menu";
	public const string LoaderPrefab = "Screens/Loader";
	public const string LoaderName = "Loader";
	public const string BoardPrefab = "Screens/Board";
	public const string LargeBoardPrefab = "Screens/Board Large";
	public const string PlayScreenPrefab = "Screens/Play";
	public const string OverlayCameraName = "Overlay Camera";
	public const string BackdropCameraName = "Backdrop Camera";
	// Destroyed with the screen it goes with: the in-game score entry keyboard's holder.
	public const string ScreenExtraName = "Screen Extra";
	public static readonly string[] ArCameraClasses = { "TrackerBehaviour", "CameraDeviceBehaviour", "CARErrorScreen", "CTrackerHandler" };
	public const string TrackerStopMessage = "StopTracker";
	public const string ArTargetName = "AR Target";
	public const string TrackableHandlerClass = "CTrackableHandler";
	public const string ArTargetClass = "TrackableBehaviour";
	// In the AR game the cube sits on this child of the target, and the rest
	// of the board (the HUD) this far before the camera; its frame is hidden.
	public const string ArAnchorName = "Cube Anchor";
	public const float ArBoardDistance = 9F;
	public const string BoardFrameName = "Board Frame";
	public const string TimedMaterialTarget = "Board Frame";
	public const string TimedMaterial = "Materials/Timed Frame";
	public const string LastScreenKey = "LastScreen";
	public const string FacebookApplicationId = "000000000000";
	public const string LoadSlotLog = "Loading slot ";
	public const string FlowStateLog = "Flow state ";
	public const string SensitivityStoredLog = "Tilt sensitivity stored: ";
	public const string MenuModeLog = "Mode: menu";
	public const string LeaveModeLog = "Mode: leave";
	public const string PlayModeLog = "Mode: play ";
	public const string CameraPictureLog = "Camera picture on";
	public const string SocialStartLog = "Signing in to Game Center and Facebook";
	public const string FacebookLoginLog = "Facebook: logged in";
	public const string PlayerAuthenticatedLog = "Game Center: player authenticated";
}
