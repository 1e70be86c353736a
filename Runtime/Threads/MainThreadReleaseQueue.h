#pragma once
// Releases that other threads hand to the main thread. Managed finalisers
// run on the managed runtime's finaliser thread at times the collector
// chooses, while the native records they release (coroutines, asynchronous
// operations, the keyboard, curves, GUI styles) are used by the main thread
// without locks; so a finaliser only queues the release here and the main
// thread runs the queued releases once a frame, at the start of the player
// loop's step. A record is thereby never freed while the main thread uses
// it, and every queued release runs exactly once.
#include <cstddef>

typedef void (*MainThreadReleaseFunction)(void* record);

// Any thread. The release runs on the main thread at the next drain. A
// tracked record stops being tracked.
void QueueMainThreadRelease(MainThreadReleaseFunction release, void* record);

// Any thread. The runtime does not finalise the managed objects still alive
// when it shuts down, so a record owned by a managed object is tracked from
// its creation until its finaliser queues its release; whatever is still
// tracked at shutdown is released by ReleaseTrackedRecords.
void TrackManagedRecord(MainThreadReleaseFunction release, void* record);

// Main thread, once the runtime is gone: releases every record still tracked
// (no finaliser can queue it any more); answers how many.
size_t ReleaseTrackedRecords();

// Main thread: runs every release queued so far, in queue order (releases
// queued while it runs wait for the next drain); answers how many ran.
size_t DrainMainThreadReleases();

// The number waiting; any thread.
size_t GetQueuedMainThreadReleaseCount();
