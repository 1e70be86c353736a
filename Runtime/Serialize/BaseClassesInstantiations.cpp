// The transfer entry points of the object classes that live in the core
// library: their bodies are instantiated here, beside the backends.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(Korvo::GameObject)
IMPLEMENT_OBJECT_SERIALIZE(Korvo::Component)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Transform)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)
IMPLEMENT_OBJECT_SERIALIZE(NotificationManager)
