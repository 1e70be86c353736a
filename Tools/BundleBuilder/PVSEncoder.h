#pragma once
// Precomputed visibility written from a readable description into the bit
// stream a Scene's "m_PVSData" holds (the layout the engine's decoder reads,
// Runtime/Camera/PrecomputedVisibility.h). In a scene description the Scene's
// "m_PVSData" may be given as such an object instead of hex bytes:
//
//   {"version": 5,                         // optional, 5 by default
//    "matrixWidth": 3, "matrixHeight": 2,  // object columns, cell rows
//    "cellMap": [0, 1, -1],                // cell -> row, -1 none
//    "objectMap": [0, 1, 2],               // object -> column, -1 none
//    "objectIds": [0, 1, 2],               // object -> index in m_PVSObjectsArray
//    "reserved": 0,                        // optional
//    "bounds": {"min": [-10, -10, -10], "max": [10, 10, 10]},
//    "cellTree": [{"axis": 0, "split": 0, "first": 1, "second": 2}, {"leaf": 0}, {"leaf": 1}],
//    "objectTree": [...],                  // optional, same shape
//    "visible": ["110", "011"]}            // per row, one digit per column
//
// A point goes to a node's first child when p[axis] + split <= 0.
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

// False with a reason naming the key for a missing or ill-typed value.
bool EncodePVSDescription(const OrderedJson& description, std::vector<uint8_t>& out, std::string& error);
