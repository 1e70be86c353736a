#pragma once
// Whole-object operations built on the transfer backends.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Serialize/RemapFunctors.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

// Empties data and writes the object into it (BinaryWriteTransfer with the
// options, no build target). Reports "Error while writing serialized data."
// when the stream cannot be completed or its length is not the written
// length; data keeps what was written.
void WriteObjectToVector(Object& object, std::vector<uint8_t>* data, uint32_t options = 0);

// Reads the object from data (BinaryReadTransfer with the options). Reading
// less than the whole vector is accepted; reads past its end yield zeros
// after one corruption report. Reports "Error while reading serialized data."
// and answers false when the final position lies beyond the data.
bool ReadObjectFromVector(Object* object, const std::vector<uint8_t>& data, uint32_t options = 0);

// Copies the source's serialized state into the destination (options 0),
// then runs the destination's PostLoad with mode 4.
void CopySerialized(Object& source, Object& destination);

// Resets tree and builds the type tree of the object's class from the
// object, with field offsets relative to the object (its class's registered
// size bounds them).
void GenerateTypeTree(Object& object, TypeTree* tree, uint32_t options = 0);

// Rewrites every reference of the object through the (old, new) table,
// which is sorted by old id (RemapFunctorVectorMap with functorOptions; an id
// counts as stored in a file when the persistent manager knows its path).
void RemapInstanceIDs(Object& object, const RemapFunctorVectorMap::InstanceIDMap& map, int functorOptions);

// Inserts the object and everything reachable from it through strong
// references into the set.
void CollectPPtrs(Object& object, std::set<int>* collected);
