#pragma once
// The light falloff shared by the built-in attenuation texture and the
// lights that the cameras render with.

// The light falloff at x = squared distance / squared range: 1 / (1 + 25 x),
// faded linearly to 0 between x = 0.64 and 1, 0 beyond.
float LightAttenuation(float x);
// The quadratic attenuation coefficient of a range: 25 / range^2.
float LightQuadraticAttenuation(float range);
