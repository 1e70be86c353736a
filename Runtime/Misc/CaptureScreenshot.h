#pragma once
// Screenshots that scripts ask for: the request only remembers the file; the
// application host takes it from the finished frame just before it presents
// the drawing surface. Main thread only.
#include <string>

// Scripts' request: the file name is taken inside the user's Documents
// folder. A name that would leave that folder (a ".." component), or a
// request while no Documents folder is known, is reported and refused,
// leaving any earlier request as it was.
void RequestScreenshot(const std::string& fileName);
// Remembers the file to write (a later request before the capture replaces
// it: only the last file of a frame is written).
void QueueScreenshot(const std::string& path);
// Whether a file is queued that has not been captured yet.
bool HasQueuedScreenshot();
// When a file is queued: reads the render manager's window rectangle from
// the bound framebuffer and writes it as an RGB PNG, top row of the screen
// first. Reports "Failed to capture screen shot" when the pixels cannot be
// read (no device, no window rectangle) and "Failed to store screen shot"
// when the file cannot be written. Forgets the queued file in every case.
void TakeQueuedScreenshot();
