#pragma once
// Entries of the scene descriptions that korvo-bundle writes, as the tests
// build them: a game object with its component list, and a transform.
#include <string>
#include <utility>
#include <vector>

// A GameObject under the path id, its components as (class id, path id).
std::string GameObjectJSON(int pathID, const std::string& name, const std::vector<std::pair<int, int>>& components,
                           bool active = true);
// A Transform of the game object under the given path id.
std::string TransformJSON(int pathID, int gameObject);
