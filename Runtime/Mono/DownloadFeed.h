#pragma once
// The download feed: waiting for the end of a download by polling once a
// frame (what a coroutine does when it yields a download), feeding arriving
// bytes to the web-stream decoder, and the estimate of the time left.
// Main thread.
#include <cstddef>

class Object;
class WebDownload;

typedef void (*DownloadDoneCallback)(Object* owner, void* userData);
typedef void (*DownloadCleanup)(void* userData);

// Calls callback (owner, userData) once, in the first update-pass delayed
// call after the download is done (from the next frame on; at once in that
// pass when there is no download). The poll retains the download; when it
// ends (done, cancelled, or the owner destroyed) the download is released
// and cleanup (when set) gets userData.
void CallWhenDone(WebDownload* download, DownloadDoneCallback callback, Object* owner, void* userData,
                  DownloadCleanup cleanup);
// The delayed-call callback of every poll (to cancel polls by callback).
void DownloadPollCallback(Object* owner, void* userData);

// Called by the download as data arrives (finished false) and at its end
// (finished true): decides the container header once enough bytes are
// there, then feeds the decoder everything not fed yet.
void FeedDownloadToWebStream(WebDownload* download, bool finished);

// Seconds left at the current rate: (expected - received) over the bytes
// per second since startTime (seconds since start-up; at least 0.1 s
// elapsed). Infinity when nothing was received yet.
float EstimateDownloadTimeLeft(size_t received, size_t expected, double startTime, double now);
float EstimateDownloadTimeLeft(size_t received, size_t expected, double startTime);
