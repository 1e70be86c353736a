#pragma once
// The matrices scripts save and restore around immediate-mode drawing
// (GL.PushMatrix / GL.PopMatrix): one stack each for the world, view and
// projection matrices, all three reset once at start-up. Main thread only.
#include "Runtime/Math/Matrix4x4.h"

class MatrixStack {
 public:
  enum { kMaxDepth = 16 };

  MatrixStack() { Reset(); }
  // Depth 1, slot 0 the identity.
  void Reset();
  // Saves m in the slot that was the top; at full depth reports
  // "Matrix stack full depth reached" and changes nothing.
  void Push(const Matrix4x4f& m);
  // The top becomes the matrix the matching push saved; with nothing saved
  // reports "Matrix stack empty" and changes nothing.
  void Pop();
  const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
  int GetDepth() const { return m_Depth; }

 private:
  Matrix4x4f m_Matrices[kMaxDepth];
  int m_Depth;
};

MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();
// Start-up: all three stacks back to their reset state.
void ResetMatrixStacks();

// GL.PushMatrix: the device's view, world and projection matrices onto
// their stacks, in this order.
void PushDeviceMatrices();
// GL.PopMatrix: pops the world, view and projection stacks and loads their
// tops into the device, even when a pop reported an empty stack.
void PopDeviceMatrices();
