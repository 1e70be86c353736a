// The transfer bodies of GameObject and Component visited by the backends.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/RemapFunctors.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"
#include "Tests/Support/ByteBuilder.h"

using Korvo::Component;
using Korvo::GameObject;

namespace {

// Serializes only the object's transfer body into a fresh vector through the binary writer;
// CompleteWriting must succeed before the bytes are returned.
template <class T>
std::vector<uint8_t> WriteBody(T& object) {
  std::vector<uint8_t> bytes;
  MemoryCacher cache(bytes, 0);
  BinaryWriteTransfer transfer;
  transfer.SetCache(cache);
  TransferObjectBody(object, transfer);
  EXPECT_TRUE(transfer.CompleteWriting());
  return bytes;
}

// Reads the body back over the whole vector and returns EndReading's result, which the tests
// compare with the byte count to show every byte was consumed.
template <class T>
size_t ReadBody(T& object, std::vector<uint8_t>& bytes) {
  MemoryCacher cache(bytes, bytes.size());
  BinaryReadTransfer transfer;
  transfer.SetCache(cache, 0, bytes.size());
  TransferObjectBody(object, transfer);
  return transfer.EndReading();
}

class GameObjectTransferTest : public ::testing::Test {
 protected:
  // Builds a source named Cube on layer 5 with tag 3 and two components, activates it, and creates
  // an empty copy to read into.
  void SetUp() override {
    EnsureSerializeTestClassesRegistered();
    m_Source = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
    m_Source->Reset();
    m_Source->SetName("Cube");
    m_Source->SetLayer(5);
    m_Source->SetTag(3);
    for (int i = 0; i < 2; ++i) {
      m_Components.push_back(static_cast<Component*>(Object::CreateInstance(ClassID(Component))));
      m_Source->AddComponentInternal(m_Components.back());
    }
    m_Source->Activate();
    m_Copy = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
  }
  // Tears down in reverse: deactivate, detach every component, clear the copy's read-back state,
  // then destroy the components before both game objects.
  void TearDown() override {
    m_Source->Deactivate();
    while (m_Source->GetComponentCount() > 0) m_Source->RemoveComponentAtIndex(0);
    m_Copy->ClearState();
    for (Component* component : m_Components) DestroySingleObject(component);
    DestroySingleObject(m_Source);
    DestroySingleObject(m_Copy);
  }

  GameObject* m_Source = nullptr;
  GameObject* m_Copy = nullptr;
  std::vector<Component*> m_Components;
};

// Count, (class id, file id, path id) per entry, layer, name, tag, active:
// the object ends on a byte and nothing pads it.
TEST_F(GameObjectTransferTest, BinaryFormAndUnresolvedReadBack) {
  std::vector<uint8_t> bytes = WriteBody(*m_Source);
  // Layout: count, three int32 per component entry, layer int32, name, uint16 tag, active byte.
  const std::vector<uint8_t> expected = ByteBuilder()
                                            .Int32(2)
                                            .Int32(ClassID(Component)).Int32(m_Components[0]->GetInstanceID()).Int32(0)
                                            .Int32(ClassID(Component)).Int32(m_Components[1]->GetInstanceID()).Int32(0)
                                            .Int32(5)
                                            .String("Cube")
                                            .UInt16(3)
                                            .Byte(1)
                                            .Bytes();
  EXPECT_EQ(bytes, expected) << HexDump(bytes);
  // 43 = 4 + 2 * 12 + 4 + 8 + 2 + 1, where 'Cube' takes a 4-byte length plus 4 characters.
  EXPECT_EQ(bytes.size(), 43u);

  EXPECT_EQ(ReadBody(*m_Copy, bytes), bytes.size());
  ASSERT_EQ(m_Copy->GetComponentCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m_Copy->GetComponentClassIDAtIndex(i), ClassID(Component));
    // Read-back restores the instance ids only; the component pointers stay unresolved.
    EXPECT_FALSE(m_Copy->GetComponentPtrAtIndex(i).IsResolved());
    EXPECT_EQ(m_Copy->GetComponentPtrAtIndex(i).GetInstanceID(), m_Components[i]->GetInstanceID());
  }
  EXPECT_STREQ(m_Copy->GetName(), "Cube");
  EXPECT_EQ(m_Copy->GetLayer(), 5u);
  EXPECT_EQ(m_Copy->GetTag(), 3);
  EXPECT_TRUE(m_Copy->IsActive());

  Component* component = m_Components[0];
  std::vector<uint8_t> componentBytes = WriteBody(*component);
  // A component body is its game object's instance id followed by a zero int32.
  EXPECT_EQ(componentBytes, ByteBuilder().Int32(m_Source->GetInstanceID()).Int32(0).Bytes());
  Component* componentCopy = static_cast<Component*>(Object::CreateInstance(ClassID(Component)));
  EXPECT_EQ(ReadBody(*componentCopy, componentBytes), 8u);
  EXPECT_EQ(componentCopy->GetGameObjectInstanceID(), m_Source->GetInstanceID());
  // The id read back resolves to the live source object.
  EXPECT_EQ(componentCopy->GetGameObjectPtr(), m_Source);
  componentCopy->ClearState();
  DestroySingleObject(componentCopy);
}

// The component list is a strong reference list (it is what collecting a
// game object follows); remapping rewrites it unresolved.
TEST_F(GameObjectTransferTest, RemapVisitsTheComponentListAsStrongReferences) {
  const int first = m_Components[0]->GetInstanceID();
  const int second = m_Components[1]->GetInstanceID();
  RemapFunctorVectorMap::InstanceIDMap map = {{first, first - 1000}, {second, second - 1000}};
  // Puts the entries in ascending order of the original id.
  if (map[1].first < map[0].first) std::swap(map[0], map[1]);
  std::vector<uint8_t> bytes = WriteBody(*m_Source);
  ReadBody(*m_Copy, bytes);

  std::set<int> collected;
  IDCollectorFunctor collector(collected);
  PPtrRemapTransfer collect(collector, false);
  TransferObjectBody(*m_Copy, collect);
  // The components are followed in turn, and their "m_GameObject" is strong
  // too: it leads back to the game object they belong to.
  EXPECT_EQ(collected, (std::set<int>{first, second, m_Source->GetInstanceID()}));

  // Options 6 with both components in the map, so each is redirected to its id minus 1000.
  RemapFunctorVectorMap functor(map, 6);
  PPtrRemapTransfer remap(functor, true);
  TransferObjectBody(*m_Copy, remap);
  EXPECT_EQ(m_Copy->GetComponentPtrAtIndex(0).GetInstanceID(), first - 1000);
  EXPECT_EQ(m_Copy->GetComponentPtrAtIndex(1).GetInstanceID(), second - 1000);
  EXPECT_FALSE(m_Copy->GetComponentPtrAtIndex(0).IsResolved());
}

}  // namespace
