/*
 * Tests an intrusive doubly linked list: each element embeds a ListNode that points back at its
 * owner, and the List object serves as the head. PushBack, InsertBefore, Append, Swap and Clear
 * relink existing nodes. A node sits in at most one list and leaves its old place when pushed or
 * inserted elsewhere. Nodes and heads unlink themselves when destroyed. Every check goes through
 * Names, which walks each list in both directions, so broken prev links show up too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/IntrusiveList.h"

namespace {

struct Item {
  // The node keeps a pointer to its owner, so iterating the list yields Items.
  explicit Item(char n) : name(n), node(this) {}
  char name;
  ListNode<Item> node;
};

// The owners' names in list order, walked forwards; checks the backward
// links on the way so a broken chain shows up.
std::string Names(const List<Item>& list) {
  std::string forward;
  for (const Item& item : list) forward += item.name;
  std::string backward;
  // Stepping back from end reaches begin only if the prev links form the same chain as the next
  // links. Inserting at the front rebuilds the forward order for comparison.
  auto it = list.end();
  while (it != list.begin()) {
    --it;
    backward.insert(backward.begin(), it->name);
  }
  EXPECT_EQ(forward, backward) << "forward and backward links disagree";
  // Size must equal the number of owners actually walked.
  EXPECT_EQ(forward.size(), list.Size());
  return forward;
}

class ListTest : public ::testing::Test {
 protected:
  // As fixture members, the four items start every test unlinked.
  Item a{'a'}, b{'b'}, c{'c'}, d{'d'};
};

TEST_F(ListTest, PushBackMovesANodeToTheEndAndLeavesALastNodeInPlace) {
  List<Item> list;
  list.PushBack(a.node);
  list.PushBack(b.node);
  list.PushBack(c.node);
  EXPECT_EQ(Names(list), "abc");
  // Pushing the node that is already last changes nothing. Pushing the first node moves it, so
  // "abc" becomes "bca".
  list.PushBack(c.node);
  EXPECT_EQ(Names(list), "abc");
  list.PushBack(a.node);
  EXPECT_EQ(Names(list), "bca");
}

TEST_F(ListTest, PushBackTakesTheNodeOutOfItsOtherList) {
  List<Item> first, second;
  first.PushBack(a.node);
  first.PushBack(b.node);
  // b leaves first before it joins second.
  second.PushBack(b.node);
  EXPECT_EQ(Names(first), "a");
  EXPECT_EQ(Names(second), "b");
}

TEST_F(ListTest, InsertBeforePlacesTheNodeAndIgnoresItself) {
  List<Item> list;
  list.PushBack(a.node);
  list.PushBack(c.node);
  ListElement::InsertBefore(c.node, b.node);
  EXPECT_EQ(Names(list), "abc");
  // Inserting a node before itself is a no-op.
  ListElement::InsertBefore(b.node, b.node);
  EXPECT_EQ(Names(list), "abc");
  // c leaves its place at the end and goes in front of a, giving "cab".
  ListElement::InsertBefore(a.node, c.node);
  EXPECT_EQ(Names(list), "cab");
}

TEST_F(ListTest, RemoveFromListTwiceIsHarmless) {
  List<Item> list;
  list.PushBack(a.node);
  list.PushBack(b.node);
  list.PushBack(c.node);
  b.node.RemoveFromList();
  // The second removal meets an unlinked node and does nothing.
  b.node.RemoveFromList();
  EXPECT_FALSE(b.node.IsInList());
  EXPECT_EQ(Names(list), "ac");
  a.node.RemoveFromList();
  c.node.RemoveFromList();
  EXPECT_TRUE(list.empty());
}

TEST_F(ListTest, ClearUnlinksEveryNode) {
  List<Item> list;
  list.PushBack(a.node);
  list.PushBack(b.node);
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(a.node.IsInList());
  EXPECT_FALSE(b.node.IsInList());
  // Clear nulls the node's links, so a later RemoveFromList finds no neighbours to rewrite.
  EXPECT_EQ(a.node.GetNext(), nullptr);
  // Removing a cleared node must not touch its former neighbours.
  a.node.RemoveFromList();
  list.PushBack(b.node);
  EXPECT_EQ(Names(list), "b");
}

TEST_F(ListTest, SwapExchangesContentsIncludingEmptyLists) {
  List<Item> empty, two;
  two.PushBack(a.node);
  two.PushBack(b.node);
  empty.Swap(two);
  EXPECT_EQ(Names(empty), "ab");
  EXPECT_TRUE(two.empty());
  EXPECT_EQ(two.begin(), two.end());
  // The received chain points back to its new head.
  EXPECT_EQ(a.node.GetPrev(), b.node.GetNext());

  List<Item> other;
  other.PushBack(c.node);
  other.PushBack(d.node);
  empty.Swap(other);
  EXPECT_EQ(Names(empty), "cd");
  EXPECT_EQ(Names(other), "ab");
  // Both heads still work after the exchange.
  other.PushBack(c.node);
  EXPECT_EQ(Names(other), "abc");
  EXPECT_EQ(Names(empty), "d");
}

TEST_F(ListTest, AppendMovesEveryNodeInOrder) {
  List<Item> first, second;
  first.PushBack(a.node);
  second.PushBack(b.node);
  second.PushBack(c.node);
  // All of second's nodes join the end of first in their original order, leaving second empty.
  first.Append(second);
  EXPECT_EQ(Names(first), "abc");
  EXPECT_TRUE(second.empty());
}

TEST_F(ListTest, NodesAndHeadsUnlinkWhenTheyDie) {
  List<Item> list;
  list.PushBack(a.node);
  {
    Item temporary('t');
    list.PushBack(temporary.node);
    list.PushBack(b.node);
  }
  EXPECT_EQ(Names(list), "ab");
  {
    List<Item> shortLived;
    shortLived.PushBack(c.node);
  }
  EXPECT_FALSE(c.node.IsInList());
}

}  // namespace
