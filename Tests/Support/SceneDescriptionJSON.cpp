#include "Tests/Support/SceneDescriptionJSON.h"

std::string GameObjectJSON(int pathID, const std::string& name, const std::vector<std::pair<int, int>>& components,
                           bool active) {
  std::string list;
  for (const std::pair<int, int>& component : components)
    list += (list.empty() ? "" : ", ") + std::string("{\"first\": ") + std::to_string(component.first) +
            ", \"second\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(component.second) + "}}";
  return "{\"class\": \"GameObject\", \"pathID\": " + std::to_string(pathID) + ", \"fields\": {\"m_Name\": \"" + name +
         "\", \"m_IsActive\": " + (active ? "1" : "0") + ", \"m_Component\": [" + list + "]}}";
}

std::string TransformJSON(int pathID, int gameObject) {
  return "{\"class\": \"Transform\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(gameObject) + "}}}";
}
