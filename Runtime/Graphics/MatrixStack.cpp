/*
 * Implements a fixed array of kMaxDepth matrices whose depth starts at 1, and three function-local
 * stacks behind the world, view and projection getters. Push and Pop only move the depth and write
 * one slot. An overflowing push or an underflowing pop is reported and leaves the stack unchanged.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

void MatrixStack::Reset() {
  for (Matrix4x4f& m : m_Matrices) m = Matrix4x4f::identity;
  m_Depth = 1;
}

void MatrixStack::Push(const Matrix4x4f& m) {
  if (m_Depth >= kMaxDepth) {
    ErrorString("Matrix stack full depth reached");
    return;
  }
  ++m_Depth;
  // After the increment, depth - 2 is the old top: from depth 1, m goes into slot 0 and the depth
  // becomes 2, and a later Pop returns to it.
  m_Matrices[m_Depth - 2] = m;
}

void MatrixStack::Pop() {
  if (m_Depth > 1) {
    --m_Depth;
    return;
  }
  ErrorString("Matrix stack empty");
}

MatrixStack& GetWorldMatrixStack() {
  static MatrixStack stack;
  return stack;
}

MatrixStack& GetViewMatrixStack() {
  static MatrixStack stack;
  return stack;
}

MatrixStack& GetProjectionMatrixStack() {
  static MatrixStack stack;
  return stack;
}

void ResetMatrixStacks() {
  GetWorldMatrixStack().Reset();
  GetViewMatrixStack().Reset();
  GetProjectionMatrixStack().Reset();
}

void PushDeviceMatrices() {
  GfxDevice& device = GetGfxDevice();
  GetViewMatrixStack().Push(device.GetViewMatrix());
  GetWorldMatrixStack().Push(device.GetWorldMatrix());
  GetProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices() {
  GetWorldMatrixStack().Pop();
  GetViewMatrixStack().Pop();
  GetProjectionMatrixStack().Pop();
  // The device is reloaded only after all three pops, from whatever each stack's top is then.
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(GetViewMatrixStack().GetTop());
  device.SetWorldMatrix(GetWorldMatrixStack().GetTop());
  device.SetProjectionMatrix(GetProjectionMatrixStack().GetTop());
}
