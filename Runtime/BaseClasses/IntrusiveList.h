#pragma once
// The intrusive doubly linked list. Records embed a ListNode and join or leave
// lists in constant time without allocating; the list head is two links that
// live inside the list's owner. The list operations never look at the owners.
#include <cstddef>
#include <iterator>

// The two links shared by nodes and list heads. A node in no list has both
// links null; an empty list's head points to itself in both.
class ListElement {
 public:
  ListElement() = default;
  // A node that dies while linked would leave its neighbours dangling.
  ~ListElement() { RemoveFromList(); }
  ListElement(const ListElement&) = delete;
  ListElement& operator=(const ListElement&) = delete;

  bool IsInList() const { return m_Prev != nullptr; }
  // Links the neighbours to each other and leaves this node unlinked;
  // nothing for a node that is in no list.
  void RemoveFromList();
  // Unlinks node from its list and links it right before position; nothing
  // when node is position.
  static void InsertBefore(ListElement& position, ListElement& node);

  ListElement* GetPrev() const { return m_Prev; }
  ListElement* GetNext() const { return m_Next; }

 private:
  friend class ListBase;
  ListElement* m_Prev = nullptr;
  ListElement* m_Next = nullptr;
};

// Inline: the behaviour managers' passes move every node once per frame.
inline void ListElement::RemoveFromList() {
  if (m_Prev == nullptr) return;
  m_Prev->m_Next = m_Next;
  m_Next->m_Prev = m_Prev;
  m_Prev = m_Next = nullptr;
}

inline void ListElement::InsertBefore(ListElement& position, ListElement& node) {
  if (&node == &position) return;
  node.RemoveFromList();
  node.m_Prev = position.m_Prev;
  node.m_Next = &position;
  position.m_Prev->m_Next = &node;
  position.m_Prev = &node;
}

// A node embedded in its owner.
template <class T>
class ListNode : public ListElement {
 public:
  explicit ListNode(T* owner = nullptr) : m_Owner(owner) {}
  T* GetData() const { return m_Owner; }
  void SetData(T* owner) { m_Owner = owner; }

 private:
  T* m_Owner;
};

// The untyped head: next is the first node, previous the last.
class ListBase {
 public:
  ListBase() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
  // Nodes still linked become unlinked, so they never point at a dead head.
  ~ListBase() { Clear(); }
  ListBase(const ListBase&) = delete;
  ListBase& operator=(const ListBase&) = delete;

  bool empty() const { return m_Root.m_Next == &m_Root; }
  // Counts the nodes by walking.
  size_t Size() const;
  // Unlinks the node from whatever list holds it and links it as the last.
  void PushBack(ListElement& node) { ListElement::InsertBefore(m_Root, node); }
  void PushFront(ListElement& node);
  // Moves every node of other, in order, to the end of this list.
  void Append(ListBase& other);
  // Exchanges the contents of the two lists.
  void Swap(ListBase& other);
  // Makes every node unlinked (neighbours are not relinked), then empties.
  void Clear();

 protected:
  ListElement* FirstElement() const { return m_Root.m_Next; }
  ListElement* LastElement() const { return m_Root.m_Prev; }
  ListElement* RootElement() const { return const_cast<ListElement*>(&m_Root); }

 private:
  static void TakeChain(ListElement& root, ListElement* first, ListElement* last);
  ListElement m_Root;
};

// A list of nodes whose owners are of type T.
template <class T>
class List : public ListBase {
 public:
  typedef ListNode<T> Node;

  class iterator {
   public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef T value_type;
    typedef std::ptrdiff_t difference_type;
    typedef T* pointer;
    typedef T& reference;

    explicit iterator(ListElement* element = nullptr) : m_Element(element) {}
    T& operator*() const { return *GetNode()->GetData(); }
    T* operator->() const { return GetNode()->GetData(); }
    Node* GetNode() const { return static_cast<Node*>(m_Element); }
    iterator& operator++() {
      m_Element = m_Element->GetNext();
      return *this;
    }
    iterator operator++(int) {
      iterator it = *this;
      ++*this;
      return it;
    }
    iterator& operator--() {
      m_Element = m_Element->GetPrev();
      return *this;
    }
    bool operator==(const iterator& other) const { return m_Element == other.m_Element; }
    bool operator!=(const iterator& other) const { return m_Element != other.m_Element; }

   private:
    ListElement* m_Element;
  };

  iterator begin() const { return iterator(FirstElement()); }
  iterator end() const { return iterator(RootElement()); }
  // Only for non-empty lists.
  Node& front() const { return *static_cast<Node*>(FirstElement()); }
  Node& back() const { return *static_cast<Node*>(LastElement()); }

  void PushBack(Node& node) { ListBase::PushBack(node); }
  void PushFront(Node& node) { ListBase::PushFront(node); }
  void Append(List& other) { ListBase::Append(other); }
  void Swap(List& other) { ListBase::Swap(other); }
};
