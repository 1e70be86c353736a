// The bundle that an asset-bundle creation request hands to scripts: none
// until the operation has made it, then the bundle's wrapper, and none again
// once the bundle is gone.
#include <gtest/gtest.h>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// The operation counts as done once a non-zero bundle instance ID is set; Made records that ID,
// and progress jumps from 0 to 1.
class MadeBundleOperation : public AssetBundleCreateOperation {
 public:
  bool IsDone() override { return GetAssetBundleInstanceID() != 0; }
  float GetProgress() override { return IsDone() ? 1.0f : 0.0f; }
  void Made(int instanceID) { SetAssetBundleInstanceID(instanceID); }
};

class AssetBundleRequestTest : public ScriptBundleTest {};

TEST_F(AssetBundleRequestTest, TheRequestAnswersTheBundleOnceTheOperationMadeIt) {
  ASSERT_EQ(LoadManagers(Build("bundlerequest", "", {})), "");
  const CommonMonoTypes& common = GetMonoManager()->GetCommonClasses();
  ASSERT_NE(common.assetBundleCreateRequest, nullptr);
  MonoMethod* getBundle = mono_class_get_method_from_name(common.assetBundleCreateRequest, "get_assetBundle", 0);
  MonoMethod* getDone = mono_class_get_method_from_name(common.asyncOperation, "get_isDone", 0);
  ASSERT_NE(getBundle, nullptr);
  ASSERT_NE(getDone, nullptr);

  MadeBundleOperation* operation = new MadeBundleOperation();
  MonoObject* request = mono_object_new(mono_domain_get(), common.assetBundleCreateRequest);
  // The pinned handle keeps the request alive and in place while native code holds it and calls
  // into it.
  const uint32_t handle = mono_gchandle_new(request, true);
  operation->Retain();
  // The request's field holds its own reference to the operation, so it is retained before the
  // pointer is written and released near the end.
  WriteFirstFieldPointer(request, common.asyncOperation, operation);
  // Invokes a parameterless getter on the request and expects no managed exception.
  auto call = [&](MonoMethod* method) {
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, request, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    return result;
  };

  // Before Made the instance ID is 0, so the request has no bundle and isDone is false.
  EXPECT_EQ(call(getBundle), nullptr);
  EXPECT_FALSE(*static_cast<mono_bool*>(mono_object_unbox(call(getDone))));

  AssetBundle* bundle = static_cast<AssetBundle*>(Object::CreateInstance(ClassID(AssetBundle)));
  ASSERT_NE(bundle, nullptr);
  operation->Made(bundle->GetInstanceID());
  MonoObject* wrapper = call(getBundle);
  EXPECT_NE(wrapper, nullptr);
  // The request returns the bundle's existing wrapper, not a new object.
  EXPECT_EQ(wrapper, ObjectToScriptingObject(bundle));
  EXPECT_TRUE(*static_cast<mono_bool*>(mono_object_unbox(call(getDone))));

  DestroySingleObject(bundle);
  // Once the bundle is destroyed, its instance ID no longer leads to a bundle, so the request
  // answers null again.
  EXPECT_EQ(call(getBundle), nullptr);

  // The request gives its share back; the test's own goes last.
  WriteFirstFieldPointer(request, common.asyncOperation, nullptr);
  operation->Release();
  // After the request's share is returned, the count of 1 left is the one from new.
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->Release();
  mono_gchandle_free(handle);
}

}  // namespace
