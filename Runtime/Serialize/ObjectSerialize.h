#pragma once
// The definitions of an object class's four transfer entry points (declared
// by DECLARE_OBJECT_SERIALIZE). Each transfers the whole object as one field
// "Base" whose type name is the class's registered name: the type-tree
// backend opens that node around the body, the binary backends run the body,
// the remap backend runs it without pushing meta flags.
//
// In the class's source (or an instantiation file of the serialization
// library when the class lives in a library below it):
//   IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
//   IMPLEMENT_OBJECT_SERIALIZE(Korvo::GameObject)
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

template <class T>
void TransferObjectTypeTree(T& object, TypeTreeTransfer& transfer) {
  transfer.BeginTransfer("Base", T::GetClassStringStatic(), &object, kNoTransferFlags);
  object.Transfer(transfer);
  transfer.EndTransfer();
}

template <class T, class TransferFunction>
void TransferObjectBody(T& object, TransferFunction& transfer) {
  object.Transfer(transfer);
}

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                                      \
  void Class::TransferTypeTree(TypeTreeTransfer& transfer) { TransferObjectTypeTree(*this, transfer); }       \
  void Class::TransferWrite(BinaryWriteTransfer& transfer) { TransferObjectBody(*this, transfer); }           \
  void Class::TransferRead(BinaryReadTransfer& transfer) { TransferObjectBody(*this, transfer); }             \
  void Class::TransferRemap(PPtrRemapTransfer& transfer) { TransferObjectBody(*this, transfer); }
