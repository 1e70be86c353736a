#pragma once
// Animation clips for the bundle builder: an object of class "AnimationClip"
// is described by its "fields" like any other (rotation curves in
// "m_RotationCurves" as plain keys). When those fields set "m_Compressed",
// the builder stores the rotation curves in their compressed form: it reads
// the plain fields into a real clip and writes that clip through its own
// transfer, which packs every rotation curve it can.
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

struct ClassLayout;

// Turns the fields of a compressed clip into the stored compressed form
// (a clip not marked compressed is left as it is). False with a reason when
// the fields do not read back as a clip.
bool CompressDescribedClip(int classID, const ClassLayout& layout, OrderedJson& fields, std::string& reason);
