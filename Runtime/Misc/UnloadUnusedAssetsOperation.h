#pragma once
// The unloading of unused assets as a background operation that scripts can
// wait for: nothing runs on the loading thread; its main-thread step, while
// the loading thread waits, runs the collection and completes it.
#include "Runtime/Misc/PreloadManager.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation {
 public:
  // A new operation (priority 0), already queued; the caller owns one
  // reference.
  static UnloadUnusedAssetsOperation* Start();

  void Perform() override {}
  void IntegrateMainThread() override;
  bool HasIntegrateMainThread() override { return true; }

 private:
  UnloadUnusedAssetsOperation() = default;
};
