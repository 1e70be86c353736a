#pragma once
// Checks of a component's stored form as the class layout gives it: its own
// nodes in order with their types and whether they carry the setting flag.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"

struct StoredField {
  const char* name;
  const char* type;
  bool setting;
};

// The nodes a component adds to its bases (the game object and enabled
// flag left out).
inline std::vector<const TypeTree*> OwnStoredFields(const TypeTree& tree) {
  std::vector<const TypeTree*> own;
  for (const TypeTree& child : tree.m_Children)
    if (child.m_Name != "Base" && child.m_Name != "m_GameObject" && child.m_Name != "m_Enabled")
      own.push_back(&child);
  return own;
}

// Call under ASSERT_NO_FATAL_FAILURE: a count that differs stops the test.
inline void ExpectStoredFields(const std::vector<const TypeTree*>& own, const std::vector<StoredField>& fields) {
  ASSERT_EQ(own.size(), fields.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(own[i]->m_Name, fields[i].name);
    EXPECT_EQ(own[i]->m_Type, fields[i].type) << fields[i].name;
    EXPECT_EQ((own[i]->m_MetaFlag & kMetaSetting) != 0, fields[i].setting) << fields[i].name;
  }
}
