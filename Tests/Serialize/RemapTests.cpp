#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/RemapFunctors.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"

namespace {

// Records what the remap backend hands over and answers id + 1000.
class RecordingFunctor : public GenerateIDFunctor {
 public:
  int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override {
    seen.emplace_back(instanceID, metaFlags);
    return instanceID + 1000;
  }
  std::vector<std::pair<int, TransferMetaFlags>> seen;
};

class RemapTest : public SerializeObjectTest {
 protected:
  // Every reference of the object set to its own id (2, 4, 6, ...).
  ReferenceTestObject* MakeNumbered() {
    ReferenceTestObject* object = Make<ReferenceTestObject>();
    object->m_Plain.SetInstanceID(2);
    object->m_Strong.SetInstanceID(4);
    object->m_Internal.SetInstanceID(6);
    object->m_Keep.SetInstanceID(8);
    object->m_Clearable.SetInstanceID(10);
    object->m_Immediate.SetInstanceID(12);
    object->m_List = {PPtr<Object>(14), PPtr<Object>(0)};
    object->m_Map = {{1, PPtr<Object>(16)}};
    object->m_Record.m_Inner.SetInstanceID(18);
    return object;
  }

};

// Each reference reaches the functor once, with its own flags ORed with those
// of every enclosing field; numbers are skipped.
TEST_F(RemapTest, FunctorSeesEveryReferenceWithAccumulatedFlags) {
  ReferenceTestObject* object = MakeNumbered();
  RecordingFunctor functor;
  PPtrRemapTransfer transfer(functor, false);
  object->TransferRemap(transfer);
  const std::vector<std::pair<int, TransferMetaFlags>> expected = {
      {2, 0},     {4, kMetaStrongReference},  {6, kMetaInternalReference}, {8, kMetaKeepReference},
      {10, kMetaClearableReference},          {12, kMetaStrongReference},  {14, kMetaStrongReference},
      {0, kMetaStrongReference},              {16, kMetaStrongReference},
      {18, kMetaStrongReference | kMetaInternalReference}};
  EXPECT_EQ(functor.seen, expected);
  EXPECT_EQ(object->m_Plain.GetInstanceID(), 2);  // no write-back
  EXPECT_EQ(transfer.GetMetaFlags(), 0u);

  RecordingFunctor none;
  PPtrRemapTransfer textTransfer(none, true);
  Make<TextAsset>()->TransferRemap(textTransfer);
  EXPECT_TRUE(none.seen.empty());
}

// Write-back stores the answers, except into map entries, which are visited
// through copies; an immediate reference gets the answer unresolved.
TEST_F(RemapTest, WriteBackStoresAnswersButNeverIntoMapEntries) {
  ReferenceTestObject* object = MakeNumbered();
  RecordingFunctor functor;
  PPtrRemapTransfer transfer(functor, true);
  object->TransferRemap(transfer);
  EXPECT_EQ(object->m_Plain.GetInstanceID(), 1002);
  EXPECT_EQ(object->m_Record.m_Inner.GetInstanceID(), 1018);
  EXPECT_EQ(object->m_List, (std::vector<PPtr<Object>>{PPtr<Object>(1014), PPtr<Object>(1000)}));
  EXPECT_FALSE(object->m_Immediate.IsResolved());
  EXPECT_EQ(object->m_Immediate.GetInstanceID(), 1012);
  EXPECT_EQ(object->m_Map.at(1).GetInstanceID(), 16);
}

TEST_F(RemapTest, EmptyMapWithOptionsZeroClearsOnlyInternalReferences) {
  ReferenceTestObject* object = MakeNumbered();
  RemapInstanceIDs(*object, {}, 0);
  EXPECT_EQ(object->m_Plain.GetInstanceID(), 2);
  EXPECT_EQ(object->m_Strong.GetInstanceID(), 4);
  EXPECT_EQ(object->m_Internal.GetInstanceID(), 0);
  EXPECT_EQ(object->m_Keep.GetInstanceID(), 8);
  EXPECT_EQ(object->m_Clearable.GetInstanceID(), 10);
  EXPECT_EQ(object->m_Immediate.GetInstanceID(), 12);
  EXPECT_EQ(object->m_List.front().GetInstanceID(), 14);
  EXPECT_EQ(object->m_Record.m_Inner.GetInstanceID(), 0);
}

// The answers of the copy path (options 0x6): copied targets are redirected,
// shared assets kept, clearable references cleared, internal references to
// objects that were not copied cleared, everything else kept.
TEST_F(RemapTest, RemapTableRulesInOrder) {
  const RemapFunctorVectorMap::InstanceIDMap map = {{2, 102}, {6, 106}, {8, 108}, {10, 110}, {12, 112}, {14, 114}};
  struct Case {
    int id;
    TransferMetaFlags flags;
    int options;
    int answer;
  };
  const Case cases[] = {
      {2, 0, 6, 102},                           // in the table
      {4, 0, 6, 4},                             // not copied: kept
      {8, kMetaKeepReference, 6, 8},            // shared asset, although copied
      {10, kMetaClearableReference, 6, 0},      // cleared with option 0x4
      {10, kMetaClearableReference, 0, 110},    // ... and mapped without it
      {6, kMetaInternalReference, 6, 106},      // internal and copied
      {20, kMetaInternalReference, 6, 0},       // internal, not copied: a copied root loses its parent
      {20, kMetaInternalReference | kMetaKeepReference, 6, 20},
      {0, 0, 6, 0},                             // null stays null
      {20, 0, 1, 0},                            // option 0x1: stored in no file
      {2, 0, 1, 102},
  };
  for (const Case& c : cases) {
    RemapFunctorVectorMap functor(map, c.options);
    EXPECT_EQ(functor.GenerateInstanceID(c.id, c.flags), c.answer) << c.id << " " << c.flags << " " << c.options;
  }
  RemapFunctorVectorMap stored(map, 1, [](int instanceID) { return instanceID == 20; });
  EXPECT_EQ(stored.GenerateInstanceID(20, 0), 20);
  EXPECT_EQ(stored.GenerateInstanceID(22, 0), 0);

  ReferenceTestObject* object = MakeNumbered();
  RemapInstanceIDs(*object, map, 6);
  EXPECT_EQ(object->m_Plain.GetInstanceID(), 102);
  EXPECT_EQ(object->m_Strong.GetInstanceID(), 4);
  EXPECT_EQ(object->m_Internal.GetInstanceID(), 106);
  EXPECT_EQ(object->m_Keep.GetInstanceID(), 8);
  EXPECT_EQ(object->m_Clearable.GetInstanceID(), 0);
  EXPECT_EQ(object->m_Immediate.GetInstanceID(), 112);
  EXPECT_FALSE(object->m_Immediate.IsResolved());
  EXPECT_EQ(object->m_List, (std::vector<PPtr<Object>>{PPtr<Object>(114), PPtr<Object>(0)}));
  EXPECT_EQ(object->m_Record.m_Inner.GetInstanceID(), 0);
}

// Collecting follows strong references only, visits every object once (the
// cycle ends) and skips ids that resolve to nothing.
TEST_F(RemapTest, CollectPPtrsFollowsStrongReferencesThroughCycles) {
  ReferenceTestObject* a = Make<ReferenceTestObject>();
  ReferenceTestObject* b = Make<ReferenceTestObject>();
  ReferenceTestObject* plainTarget = Make<ReferenceTestObject>();
  ReferenceTestObject* internalTarget = Make<ReferenceTestObject>();
  TextAsset* listed = Make<TextAsset>();
  TextAsset* immediate = Make<TextAsset>();
  TextAsset* inRecord = Make<TextAsset>();
  a->m_Strong = b;
  a->m_Plain = plainTarget;
  a->m_Internal = internalTarget;
  a->m_Immediate = immediate;
  a->m_Map = {{1, PPtr<Object>(999998)}};  // loadable from nowhere
  b->m_Strong = a;
  b->m_List = {listed};
  b->m_Record.m_Inner = inRecord;

  std::set<int> collected;
  CollectPPtrs(*a, &collected);
  EXPECT_EQ(collected, (std::set<int>{a->GetInstanceID(), b->GetInstanceID(), listed->GetInstanceID(),
                                      immediate->GetInstanceID(), inRecord->GetInstanceID()}));
  EXPECT_TRUE(a->m_Immediate.IsResolved());
}

}  // namespace
