/*
 * Feeds the scene's listener position, velocity and orientation to the audio manager each frame or
 * each fixed step, and puts the DSPs of the filters on the same game object onto the master
 * channel group. The velocity update mode is detected on the first update and then fixed. It
 * chooses whether Update (per frame) or FixedUpdate (under a physics body) pushes the listener.
 * AddToManager seeds the last position and links the listener into the manager's list;
 * RemoveFromManager and the destructor unlink it.
 */
#include "Runtime/Audio/AudioListener.h"

#include <cmath>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioVectors.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AudioBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)
IMPLEMENT_CLASS_HAS_INIT(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

namespace {

// The class ID searched for on the object and its ancestors to detect a physics body.
constexpr int kRigidbodyClassID = 54;



// A game object without a Transform counts as sitting at the origin.
Vector3f WorldPosition(const Korvo::GameObject& gameObject) {
  const Transform* transform = gameObject.QueryComponent<Transform>();
  return transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

}  // namespace

int DetectAudioVelocityUpdateMode(Korvo::GameObject& gameObject) {
  if (QueryComponentByClassID(gameObject, kRigidbodyClassID)) return 1;
  const Transform* transform = gameObject.QueryComponent<Transform>();
  // The search walks every parent up to the root, so a body on any ancestor moves the listener to
  // fixed steps.
  for (const Transform* up = transform ? transform->GetParent() : nullptr; up; up = up->GetParent())
    if (QueryComponentByClassID(up->GetGameObject(), kRigidbodyClassID)) return 1;
  return 2;
}

// Unlinking here keeps the manager's listener list from holding a destroyed node.
AudioListener::~AudioListener() { m_Node.RemoveFromList(); }

void AudioListener::InitializeClass() { REGISTER_MESSAGE(AudioListener, kDidAddComponent, OnDidAddComponent); }

void AudioListener::OnDidAddComponent() {
  // Only an enabled listener already in the manager's list adds the new filter's DSP.
  if (GetEnabled() && m_Node.IsInList()) ApplyFilters();
}

void AudioListener::Update() {
  // Mode 0 means not yet detected. The result is cached, so adding a body later does not change
  // which update drives the listener.
  if (m_VelocityUpdateMode == 0) m_VelocityUpdateMode = DetectAudioVelocityUpdateMode(GetGameObject());
  if (m_VelocityUpdateMode == 2) UpdateListener();
}

void AudioListener::FixedUpdate() {
  if (m_VelocityUpdateMode == 0) m_VelocityUpdateMode = DetectAudioVelocityUpdateMode(GetGameObject());
  if (m_VelocityUpdateMode == 1) UpdateListener();
}

void AudioListener::UpdateListener() {
  AudioManager* manager = GetAudioManager();
  const Transform* transform = GetGameObject().QueryComponent<Transform>();
  if (!manager || !transform) return;
  const Vector3f position = transform->GetPosition();
  const TimeManager* time = GetTimeManager();
  // The position difference always: a listener never takes a body's velocity.
  const Vector3f velocity = (position - m_LastPosition) * (time ? time->GetInvDeltaTime() : 0.0f);
  const Vector3f up = NormalizeSafeAudio(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
  const Vector3f forward = NormalizeSafeAudio(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
  manager->UpdateListener(ToAudioKitVector(position), ToAudioKitVector(velocity), ToAudioKitVector(up), ToAudioKitVector(forward));
  // The position is saved for the next step's difference.
  m_LastPosition = position;
}

void AudioListener::AddToManager() {
  // Seeding the last position keeps the first velocity from measuring a jump from the origin.
  m_LastPosition = WorldPosition(GetGameObject());
  if (AudioManager* manager = GetAudioManager()) manager->AddListener(*this);
  ApplyFilters();
}

void AudioListener::RemoveFromManager() { m_Node.RemoveFromList(); }

void AudioListener::ApplyFilters() {
  AudioManager* manager = GetAudioManager();
  if (!manager || !manager->GetMasterGroup()) return;
  Korvo::GameObject& gameObject = GetGameObject();
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    Korvo::Component* component = gameObject.GetComponentAtIndex(i);
    if (!component || !component->IsDerivedFrom(ClassID(AudioFilter))) continue;
    audiokit::DSP* dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
    if (!dsp) continue;
    // The DSP is detached before being added, so applying filters again does not attach it twice.
    dsp->remove();
    manager->GetMasterGroup()->addDSP(dsp, nullptr);
  }
}

void AudioListener::ReleaseFilters() {
  Korvo::GameObject& gameObject = GetGameObject();
  // Only the DSPs of filter components are released. The components themselves stay on the object.
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    Korvo::Component* component = gameObject.GetComponentAtIndex(i);
    if (component && component->IsDerivedFrom(ClassID(AudioFilter))) static_cast<AudioFilter*>(component)->ReleaseDSP();
  }
}
