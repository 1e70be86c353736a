/*
 * Queues an operation on the preload manager whose main-thread step runs the shared-asset
 * collection and then marks itself done.
 */
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Start() {
  UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
  GetPreloadManager().AddToQueue(operation);
  return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread() {
  GarbageCollectSharedAssets(true);
  SetProgress(1.0f);
  SetDone();
}
