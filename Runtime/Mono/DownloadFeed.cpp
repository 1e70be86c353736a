/*
 * Waits for a download by keeping one repeating delayed call per waiter. The call checks the
 * download on each update pass, runs the callback once the download is done, then cancels itself.
 * That cancel runs DestroyPoll, which releases the retained download and hands userData to
 * cleanup. The file also forwards arriving data to the web stream and estimates the time left from
 * the average byte rate since the start.
 */
#include "Runtime/Mono/DownloadFeed.h"

#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/WebDownload.h"

namespace {

// One waiter's state, owned by its delayed call: CallWhenDone allocates it and only DestroyPoll
// frees it.
struct DownloadPoll {
  WebDownload* download;
  DownloadDoneCallback callback;
  Object* owner;
  void* userData;
  DownloadCleanup cleanup;
};

// The delayed call's clean-up, run when the call is cancelled, including when the poll cancels
// itself. It balances the Retain done in CallWhenDone.
void DestroyPoll(void* record) {
  DownloadPoll* poll = static_cast<DownloadPoll*>(record);
  if (poll->download) poll->download->Release();
  if (poll->cleanup) poll->cleanup(poll->userData);
  delete poll;
}

// Matches a cancel to this one poll, so other polls with the same owner and callback stay
// scheduled.
bool IsThisPoll(void* userData, void* poll) { return userData == poll; }

// Not run on the fixed step or the start-up frame, so the check happens once per frame, starting
// with the next frame.
constexpr int kPollMode = DelayedCallManager::kWaitForNextFrame | DelayedCallManager::kRunDynamicFrameRate;

}  // namespace

void DownloadPollCallback(Object* owner, void* userData) {
  DownloadPoll* poll = static_cast<DownloadPoll*>(userData);
  // Not done yet: the call stays scheduled and checks again on the next pass. A null download
  // counts as done.
  if (poll->download && !poll->download->IsDone()) return;
  poll->callback(owner, poll->userData);
  // Cancelling the very call runs DestroyPoll.
  CancelCallDelayed(PPtr<Object>(owner), &DownloadPollCallback, &IsThisPoll, poll);
}

void CallWhenDone(WebDownload* download, DownloadDoneCallback callback, Object* owner, void* userData,
                  DownloadCleanup cleanup) {
  // Keeps the download alive until DestroyPoll, even if the caller drops its own reference.
  if (download) download->Retain();
  DownloadPoll* poll = new DownloadPoll{download, callback, owner, userData, cleanup};
  // Repeating with a negative rate keeps the call due at every pass.
  CallDelayed(&DownloadPollCallback, PPtr<Object>(owner), 0.0f, poll, -1.0f, &DestroyPoll, kPollMode);
}

void FeedDownloadToWebStream(WebDownload* download, bool finished) { WebDownload::FeedStreamData(download, finished); }

float EstimateDownloadTimeLeft(size_t received, size_t expected, double startTime, double now) {
  // Nothing received: no rate to go by, whatever the expected size.
  if (received == 0) return std::numeric_limits<float>::infinity();
  double elapsed = now - startTime;
  // The clamp stops a call made right at the start from dividing by zero or reporting a huge rate.
  if (elapsed < 0.1) elapsed = 0.1;
  const double remaining = expected > received ? double(expected - received) : 0.0;
  // Example: 500 of 2000 bytes in 3 s gives 166.7 B/s, so 1500 bytes take 9 s. When received is at
  // least expected, the result is 0.
  return float(remaining / (double(received) / elapsed));
}

float EstimateDownloadTimeLeft(size_t received, size_t expected, double startTime) {
  const TimeManager* time = GetTimeManager();
  // Without a time manager, now equals startTime, so elapsed is clamped to 0.1 s.
  return EstimateDownloadTimeLeft(received, expected, startTime, time ? time->GetRealtimeSinceStartup() : startTime);
}
