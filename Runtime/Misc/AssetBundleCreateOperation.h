#pragma once
// The creation of an asset bundle that scripts wait for (the native side of
// a managed AssetBundleCreateRequest): the bundle's instance id once the
// bundle exists, 0 before. The operation that makes the bundle derives from
// it and sets the id when it has integrated the bundle.
#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleCreateOperation : public AsyncOperation {
 public:
  int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }

 protected:
  void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }

 private:
  int m_AssetBundleInstanceID = 0;
};
