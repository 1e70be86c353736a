#pragma once
// AudioBehaviour: the common base of sources and listeners (no state of its
// own). AudioListener: the ears of the scene. Each frame (or fixed step,
// under a physics body) it hands its position, velocity and orientation to
// the kit's listener 0, and the DSPs of the filters on its game object sit
// on the master channel group.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

class AudioBehaviour : public Behaviour {
  REGISTER_DERIVED_ABSTRACT_CLASS(AudioBehaviour, Behaviour)
  DECLARE_OBJECT_SERIALIZE(AudioBehaviour)

 public:
  AudioBehaviour(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
};

template <class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

class AudioListener : public AudioBehaviour {
  REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)
  DECLARE_OBJECT_SERIALIZE(AudioListener)

 public:
  AudioListener(BaseAllocator* allocator, ObjectCreationMode mode) : AudioBehaviour(allocator, mode), m_Node(this) {}
  ~AudioListener() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void Update() override;
  void FixedUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  void UpdateListener();
  void ApplyFilters();
  void ReleaseFilters();
  // A filter added beside the listener goes on the master group at once.
  void OnDidAddComponent();
  const Vector3f& GetLastPosition() const { return m_LastPosition; }
  ListNode<AudioListener>& GetNode() { return m_Node; }

 private:
  Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
  int m_VelocityUpdateMode = 0;
  ListNode<AudioListener> m_Node;
};

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

// 1 (fixed step) when the game object or an ancestor has a physics body,
// else 2 (per frame).
int DetectAudioVelocityUpdateMode(Korvo::GameObject& gameObject);
