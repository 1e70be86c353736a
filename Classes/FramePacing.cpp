/*
 * Pads each tick to kFrameInterval using an injected clock, and after a large overrun sleeps 1 ms
 * instead.
 */
#include "Classes/FramePacing.h"

double PacingSleepAfterTick(double elapsed) {
  // E.g. elapsed 0.010 sleeps about 0.00667; elapsed 0.017 leaves about -0.00033 and no sleep;
  // elapsed 0.020 leaves -0.00333 and sleeps 0.001.
  double remaining = kFrameInterval - elapsed;
  if (remaining < -0.001) remaining = 0.001;
  return remaining > 0.0 ? remaining : 0.0;
}

double RunPacingTick(shell::FrameClock& clock, const std::function<void()>& tick) {
  const double start = clock.Now();
  tick();
  const double sleep = PacingSleepAfterTick(clock.Now() - start);
  if (sleep > 0.0) clock.Sleep(sleep);
  return sleep;
}

void RunFramePacing(shell::FrameClock& clock, const std::function<void()>& tick,
                    const std::function<bool()>& keepGoing) {
  while (keepGoing()) RunPacingTick(clock, tick);
}
