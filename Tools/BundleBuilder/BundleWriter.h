#pragma once
// Whole bundles: the folder a player runs, described as one JSON text.
//
//   {
//     "globalManagers": [                  // into "Data/mainData"
//       {"class": "PlayerSettings", "fields": {"productName": "Minimal"}},
//       {"class": "BuildSettings", "fields": {"levels": ["Assets/Main.unity"]}},
//       {"class": "TagManager", "pathID": 40}   // pathID: the slot + 1 by default
//     ],
//     "levels": [                          // level 0 follows the managers in
//       {"externals": [...],               // "mainData", level n is "level<n-1>"
//        "objects": [...],                 // (scene-description objects)
//        "sharedAssets": {"externals": [...], "objects": [...]}}   // "sharedassets<n>.assets"
//     ],
//     "defaultResources": {"objects": [...],   // "korvo default resources"
//                          "builtinSkin": true}  // adds the built-in GUI skin (BuiltinSkin.h)
//   }
//
// Every level gets its shared-assets file (empty when not described); the
// built-in resources file and the "Managed" folder are always written. The
// objects of level 0 must not use the managers' path ids.
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

class ClassLayoutCache;

// Writes the bundle into folder (its "Data" folder is created). False with a
// reason naming the file and the object for a description the scene
// descriptions reject, a manager class without a slot, or a write failure.
// The class registry must hold every class named and the manager slots must
// be resolved.
bool WriteBundleFolder(const OrderedJson& description, ClassLayoutCache& layouts, const std::string& folder,
                       std::string& error);
bool WriteBundleFolderFromText(const std::string& text, ClassLayoutCache& layouts, const std::string& folder,
                               std::string& error);
