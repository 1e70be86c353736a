/*
 * Out-of-line ListBase operations, each rewiring only the head's and nodes' links and never the
 * owners.
 */
#include "Runtime/BaseClasses/IntrusiveList.h"

size_t ListBase::Size() const {
  size_t count = 0;
  for (const ListElement* e = m_Root.m_Next; e != &m_Root; e = e->m_Next) ++count;
  return count;
}

void ListBase::PushFront(ListElement& node) { ListElement::InsertBefore(*m_Root.m_Next, node); }

void ListBase::Append(ListBase& other) {
  // Appending a list to itself would never end, because each moved node reappears at the end.
  if (&other == this) return;
  while (!other.empty()) PushBack(*other.m_Root.m_Next);
}

// A null first means an empty chain, so the head is made to point to itself.
void ListBase::TakeChain(ListElement& root, ListElement* first, ListElement* last) {
  if (first == nullptr) {
    root.m_Prev = root.m_Next = &root;
    return;
  }
  root.m_Next = first;
  root.m_Prev = last;
  first->m_Prev = &root;
  last->m_Next = &root;
}

void ListBase::Swap(ListBase& other) {
  if (&other == this) return;
  // Both chains are read before either head is rewritten; an empty list hands over null, leaving
  // the other head self-linked.
  ListElement* myFirst = empty() ? nullptr : m_Root.m_Next;
  ListElement* myLast = empty() ? nullptr : m_Root.m_Prev;
  ListElement* otherFirst = other.empty() ? nullptr : other.m_Root.m_Next;
  ListElement* otherLast = other.empty() ? nullptr : other.m_Root.m_Prev;
  TakeChain(m_Root, otherFirst, otherLast);
  TakeChain(other.m_Root, myFirst, myLast);
}

void ListBase::Clear() {
  ListElement* e = m_Root.m_Next;
  while (e != &m_Root) {
    ListElement* next = e->m_Next;
    // Clearing the links makes IsInList false, so a node's later destructor won't touch this head.
    e->m_Prev = e->m_Next = nullptr;
    e = next;
  }
  m_Root.m_Prev = m_Root.m_Next = &m_Root;
}
