#pragma once
// The frame-pacing thread's arithmetic: a tick that took less than 1/60 s is
// padded to 1/60 s; one that overran by up to 1 ms is followed at once by
// the next; one that overran by more is followed by a 1 ms sleep. The
// clock is injected so that the rule can be followed without real time.
#include <functional>

#include "Platform/Shell/FrameClock.h"

constexpr double kFrameInterval = 1.0 / 60.0;

// The sleep after a tick that took elapsed seconds; 0 means none.
double PacingSleepAfterTick(double elapsed);

// One tick: reads the clock, runs tick (post the frame and wait for it),
// then sleeps what the rule asks. Answers the sleep.
double RunPacingTick(shell::FrameClock& clock, const std::function<void()>& tick);

// Ticks until keepGoing answers false (the shell's thread never stops).
void RunFramePacing(shell::FrameClock& clock, const std::function<void()>& tick,
                    const std::function<bool()>& keepGoing);
