#pragma once
// The synthesised sounds of the bundle builder's AudioClip entries, beside
// the plain tone and click (AudioAsset.h). One of these keys in "audio":
//
//   "blip":  {"hz": 880, "amplitude": 0.5, "seconds": 0.2, "decay": 0.05}
//            a sine whose level falls as exp(-t / decay)
//   "chime": {"hz": 660, "amplitude": 0.5, "seconds": 1.0, "decay": 0.3}
//            the sine with partials at 2 and 3 times its pitch (levels 1/2
//            and 1/3 of the first), all decaying alike, scaled to the amplitude
//   "noise": {"amplitude": 0.5, "seconds": 0.3, "decay": 0.1, "seed": 1}
//            uniform white noise from a fixed generator (the same seed gives
//            the same samples), decaying
//   "chord": {"hz": [220, 277.18, 329.63], "amplitude": 0.6, "seconds": 2.0}
//            steady sines of the pitches (at most 8), each at amplitude / count
//
// "decay" is in seconds; 0 or absent keeps the level steady.
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

// True when the description names a synthesised sound.
bool IsSynthesisedSound(const OrderedJson& audio);

// The sound's mono samples at the rate; false with the reason when a
// parameter is out of range.
bool SynthesiseSound(const OrderedJson& audio, int sampleRate, std::vector<float>& samples, std::string& error);
