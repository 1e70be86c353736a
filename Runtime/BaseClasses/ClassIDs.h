#pragma once
// The engine's class ids: one fixed small integer per engine class, written
// into the player data and used as the key of every typed lookup. This table
// is the one place that names them; each class's registration macro checks
// its own id, name, base and abstract flag against it at compile time.
#include <cstddef>

// Row flags of the class table.
enum EngineClassFlags : int {
  kEngineClassAbstract = 1,      // never instantiated itself
  kEngineClassHasHooks = 2,      // registers initialize and clean-up hooks
  kEngineClassUnregistered = 4,  // has an id but is not registered in this player
};

// X(id, Name, Base, flags). The base of Object is Object itself (it has none).
// Rows marked unregistered keep their id reserved: code may look for them, but
// lookups by id find nothing in this player.
#define KORVO_ENGINE_CLASSES(X)                                               \
  X(0, Object, Object, kEngineClassAbstract)                                  \
  X(1, GameObject, EditorExtension, 0)                                        \
  X(2, Component, EditorExtension, 0)                                         \
  X(3, LevelGameManager, GameManager, kEngineClassAbstract)                   \
  X(4, Transform, Component, 0)                                               \
  X(5, TimeManager, GlobalGameManager, 0)                                     \
  X(6, GlobalGameManager, GameManager, kEngineClassAbstract)                  \
  X(8, Behaviour, Component, kEngineClassAbstract | kEngineClassHasHooks)     \
  X(9, GameManager, Object, kEngineClassAbstract)                             \
  X(11, AudioManager, GlobalGameManager, kEngineClassHasHooks)                \
  X(12, ParticleAnimator, Component, 0)                                       \
  X(13, InputManager, GlobalGameManager, 0)                                   \
  X(15, EllipsoidParticleEmitter, ParticleEmitter, 0)                         \
  X(18, EditorExtension, Object, 0)                                           \
  X(20, Camera, Behaviour, kEngineClassHasHooks)                              \
  X(21, Material, NamedObject, 0)                                             \
  X(23, MeshRenderer, Renderer, kEngineClassHasHooks)                         \
  X(25, Renderer, Component, kEngineClassAbstract | kEngineClassHasHooks)     \
  X(26, ParticleRenderer, Renderer, 0)                                        \
  X(27, Texture, NamedObject, kEngineClassAbstract)                           \
  X(28, Texture2D, Texture, 0)                                                \
  X(29, Scene, LevelGameManager, 0)                                           \
  X(30, RenderManager, GlobalGameManager, 0)                                  \
  X(33, MeshFilter, Component, kEngineClassHasHooks)                          \
  X(43, Mesh, NamedObject, 0)                                                 \
  X(45, Skybox, Behaviour, 0)                                                 \
  X(47, QualitySettings, GlobalGameManager, kEngineClassHasHooks)             \
  X(48, Shader, TextAsset, 0)                                                 \
  X(49, TextAsset, NamedObject, 0)                                            \
  X(52, NotificationManager, GlobalGameManager, 0)                            \
  X(54, Rigidbody, Component, kEngineClassHasHooks)                           \
  X(55, PhysicsManager, GlobalGameManager, kEngineClassHasHooks)              \
  X(56, Collider, Component, kEngineClassAbstract | kEngineClassHasHooks)     \
  X(57, Joint, Component, kEngineClassAbstract)                               \
  X(59, HingeJoint, Joint, 0)                                                 \
  X(64, MeshCollider, Collider, kEngineClassHasHooks)                         \
  X(65, BoxCollider, Collider, 0)                                             \
  X(71, AnimationManager, GlobalGameManager, 0)                               \
  X(74, AnimationClip, NamedObject, kEngineClassHasHooks)                     \
  X(75, ConstantForce, Behaviour, 0)                                          \
  X(78, TagManager, GlobalGameManager, 0)                                     \
  X(81, AudioListener, AudioBehaviour, kEngineClassHasHooks)                  \
  X(82, AudioSource, AudioBehaviour, kEngineClassHasHooks)                    \
  X(83, AudioClip, NamedObject, kEngineClassHasHooks)                         \
  X(84, RenderTexture, Texture, 0)                                            \
  X(87, MeshParticleEmitter, ParticleEmitter, kEngineClassUnregistered)       \
  X(88, ParticleEmitter, Component, kEngineClassAbstract)                     \
  X(89, Cubemap, Texture2D, 0)                                                \
  X(92, GUILayer, Behaviour, kEngineClassHasHooks)                            \
  X(94, ScriptMapper, GlobalGameManager, 0)                                   \
  X(98, DelayedCallManager, GlobalGameManager, 0)                             \
  X(104, RenderSettings, LevelGameManager, kEngineClassHasHooks)              \
  X(108, Light, Behaviour, kEngineClassHasHooks)                              \
  X(111, Animation, Behaviour, kEngineClassHasHooks)                          \
  X(114, MonoBehaviour, Behaviour, kEngineClassHasHooks)                      \
  X(115, MonoScript, TextAsset, 0)                                            \
  X(116, MonoManager, GlobalGameManager, 0)                                   \
  X(117, Texture3D, Texture2D, kEngineClassUnregistered)                      \
  X(119, Projector, Behaviour, kEngineClassHasHooks)                          \
  X(121, Flare, NamedObject, kEngineClassUnregistered)                        \
  X(122, Halo, Behaviour, kEngineClassUnregistered)                           \
  X(123, LensFlare, Behaviour, kEngineClassUnregistered)                      \
  X(124, FlareLayer, Behaviour, 0)                                            \
  X(125, HaloLayer, Behaviour, kEngineClassUnregistered)                      \
  X(127, HaloManager, LevelGameManager, 0)                                    \
  X(128, Font, NamedObject, 0)                                                \
  X(129, PlayerSettings, GlobalGameManager, kEngineClassHasHooks)             \
  X(130, NamedObject, EditorExtension, kEngineClassAbstract)                  \
  X(131, GUITexture, GUIElement, kEngineClassHasHooks)                        \
  X(132, GUIText, GUIElement, 0)                                              \
  X(133, GUIElement, Behaviour, kEngineClassAbstract)                         \
  X(134, PhysicMaterial, NamedObject, kEngineClassUnregistered)               \
  X(135, SphereCollider, Collider, 0)                                         \
  X(136, CapsuleCollider, Collider, 0)                                        \
  X(137, SkinnedMeshRenderer, Renderer, kEngineClassHasHooks)                 \
  X(141, BuildSettings, GlobalGameManager, 0)                                 \
  X(142, AssetBundle, NamedObject, 0)                                         \
  X(143, CharacterController, Collider, 0)                                    \
  X(147, ResourceManager, GlobalGameManager, 0)                               \
  X(148, NetworkView, Behaviour, kEngineClassHasHooks)                        \
  X(149, NetworkManager, GlobalGameManager, kEngineClassHasHooks)             \
  X(150, PreloadData, NamedObject, 0)                                         \
  X(155, MasterServerInterface, GlobalGameManager, 0)                         \
  X(157, LightmapSettings, LevelGameManager, 0)                               \
  X(164, AudioReverbFilter, AudioFilter, 0)                                   \
  X(180, AudioBehaviour, Behaviour, kEngineClassAbstract)                     \
  X(181, AudioFilter, Behaviour, kEngineClassAbstract)

#define KORVO_CLASS_ID_ENUMERATOR(id, Name, Base, flags) CLASS_##Name = id,
enum EngineClassID : int { KORVO_ENGINE_CLASSES(KORVO_CLASS_ID_ENUMERATOR) };
#undef KORVO_CLASS_ID_ENUMERATOR

// The class id of an engine class by its plain name: ClassID(Transform) is 4.
#define ClassID(Name) CLASS_##Name

// Side of the derived-from matrix that the player's class list presets.
constexpr int kPlayerMaxClassID = 200;

// Value classes that messages carry instead of an object; they lie far above
// every class id and never name a registered class.
enum MessageValueClassID : int {
  kMessageParameterInt = 100000,
  kMessageParameterBool = 100001,
  kMessageParameterFloat = 100002,
  kMessageParameterControllerHit = 100003,
  kMessageParameterCollision = 100004,
};

struct EngineClassInfo {
  int classID;
  const char* name;
  int baseClassID;  // -1 for Object
  int flags;
};

#define KORVO_CLASS_INFO_ROW(id, Name, Base, flags) \
  {id, #Name, (id) == 0 ? -1 : static_cast<int>(CLASS_##Base), flags},
inline constexpr EngineClassInfo kEngineClassTable[] = {KORVO_ENGINE_CLASSES(KORVO_CLASS_INFO_ROW)};
#undef KORVO_CLASS_INFO_ROW
inline constexpr size_t kEngineClassCount = sizeof(kEngineClassTable) / sizeof(kEngineClassTable[0]);

namespace class_table_detail {
constexpr bool NamesEqual(const char* a, const char* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}
}  // namespace class_table_detail

// True when (id, name, base, abstract) agrees with the engine table, or when
// the id is not an engine class id at all (classes private to tests or tools).
constexpr bool AgreesWithEngineClassTable(int classID, const char* name, int baseClassID, bool isAbstract) {
  for (const EngineClassInfo& row : kEngineClassTable) {
    if (row.classID != classID) continue;
    return class_table_detail::NamesEqual(row.name, name) && row.baseClassID == baseClassID &&
           ((row.flags & kEngineClassAbstract) != 0) == isAbstract;
  }
  return true;
}
