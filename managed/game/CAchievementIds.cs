// The game's 28 achievements: each identifier is the key of its progress in
// the preferences and its identifier at the game service. The order is the
// order of the first run, the resend and the catalogue; the millionaire
// achievement is the thirteenth.
public static class CAchievementIds
{
	public const string CompleteClassic = "korvo.complete.classic";
	public const string CompleteTimed = "korvo.complete.timed";
	public const string CompleteSurvival = "korvo.complete.survival";
	public const string CompleteEndless = "korvo.complete.endless";
	public const string ARGames = "korvo.ar.games";
	public const string ClassicLastMove = "korvo.classic.lastmove";
	public const string SurvivalLastMove = "korvo.survival.lastmove";
	public const string TimedLastSeconds = "korvo.timed.lastseconds";
	public const string SurvivalStreak = "korvo.survival.streak";
	public const string CornerSweepStage = "korvo.corners.stage";
	public const string DoubleLineTurn = "korvo.lines.turn";
	public const string Lifetime = "korvo.lifetime";
	public const string Millionaire = "korvo.millionaire";
	public const string BigOvershoot = "korvo.overshoot.big";
	public const string Precise = "korvo.overshoot.small";
	public const string NoCorners = "korvo.corners.none";
	public const string Pattern = "korvo.pattern";
	public const string AllSpecials = "korvo.specials.all";
	public const string OneSpecial = "korvo.specials.one";
	public const string ManyDoubleLines = "korvo.rings.many";
	public const string AllFaceSweep = "korvo.sweep.allfaces";
	public const string OppositeSweep = "korvo.sweep.opposite";
	public const string Recolour = "korvo.recolour";
	public const string LongBand = "korvo.band.long";
	public const string FaceSweep = "korvo.sweep.face";
	public const string Share = "korvo.share";
	// The list holds 28 achievements; no condition of the game reports these two.
	public const string Extra1 = "korvo.extra.1";
	public const string Extra2 = "korvo.extra.2";

	public static readonly string[] All = {
		CompleteClassic, CompleteTimed, CompleteSurvival, CompleteEndless, ARGames,
		ClassicLastMove, SurvivalLastMove, TimedLastSeconds, SurvivalStreak, CornerSweepStage,
		DoubleLineTurn, Lifetime, Millionaire, BigOvershoot, Precise,
		NoCorners, Pattern, AllSpecials, OneSpecial, ManyDoubleLines,
		AllFaceSweep, OppositeSweep, Recolour, LongBand, FaceSweep,
		Share, Extra1, Extra2
	};

	// The completion achievement of variants 0 ... 3.
	public static readonly string[] Completions = { CompleteClassic, CompleteTimed, CompleteSurvival, CompleteEndless };
}
