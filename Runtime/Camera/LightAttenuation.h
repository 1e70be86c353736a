#pragma once
// The light falloff over x = squared distance / squared range: the
// quadratic 1 / (1 + 25 x), faded linearly to 0 between x = 0.64 and 1, and
// 0 beyond. The built-in attenuation texture is filled from it.
float LightAttenuation(float x);
