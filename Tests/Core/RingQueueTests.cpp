/*
 * Exercises BlockingRingQueue, which copies fixed-size elements in and out through Push and Pop.
 * Each of those calls takes a flag choosing between failing at once and waiting. Capacity 0 lets
 * the queue grow, and a positive capacity bounds it. The tests cover slot counts through growth,
 * order across wrap-around and growth, whole-element copies, and refusal or waiting on full and
 * empty queues. They also check that several producer and consumer threads deliver every value
 * exactly once.
 */
#include "Runtime/Threads/BlockingRingQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Threads/Thread.h"

namespace {

// A non-blocking pop that records a test failure when the queue is empty and then returns -1.
int PopInt(BlockingRingQueue& queue) {
  int value = -1;
  EXPECT_TRUE(queue.Pop(&value, false));
  return value;
}

TEST(BlockingRingQueue, UnboundedHolds32BeforeDoublingTo66) {
  BlockingRingQueue queue(sizeof(int), 0);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(queue.Push(&i, false));
  // The queue keeps one more slot than it holds (33 slots for 32 elements here; the bounded test
  // shows 4 slots for capacity 3).
  EXPECT_EQ(queue.GetSlotCount(), 33u);
  const int next = 32;
  // The 33rd element overflows the 33 slots and doubles them to 66.
  ASSERT_TRUE(queue.Push(&next, false));
  EXPECT_EQ(queue.GetSlotCount(), 66u);
  EXPECT_EQ(queue.GetCount(), 33u);
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(PopInt(queue), i);
  EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(BlockingRingQueue, GrowthKeepsOrderWhenTheContentWraps) {
  BlockingRingQueue queue(sizeof(int), 0);
  int pushed = 0, popped = 0;
  for (; pushed < 20; ++pushed) queue.Push(&pushed, false);
  // After 20 pushes and 15 pops the read index sits at 15, so the next pushes run past the end of
  // the slots.
  for (; popped < 15; ++popped) EXPECT_EQ(PopInt(queue), popped);
  // Fill to 32 queued elements: the write index wraps past the end to 14.
  for (; pushed < 47; ++pushed) queue.Push(&pushed, false);
  EXPECT_EQ(queue.GetCount(), 32u);
  EXPECT_EQ(queue.GetSlotCount(), 33u);
  // Growth happens while the content wraps, so it must unwrap the elements; the pops below show 15
  // through 59 still come out in order.
  for (; pushed < 60; ++pushed) queue.Push(&pushed, false);
  EXPECT_EQ(queue.GetSlotCount(), 66u);
  // 60 pushed minus 15 popped.
  EXPECT_EQ(queue.GetCount(), 45u);
  for (; popped < 60; ++popped) EXPECT_EQ(PopInt(queue), popped);
  int none;
  EXPECT_FALSE(queue.Pop(&none, false));
}

TEST(BlockingRingQueue, BoundedWrapsAroundInOrder) {
  BlockingRingQueue queue(sizeof(int), 3);
  // Five fill-and-drain rounds of 3 elements move both indices around the 4 slots several times.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 3; ++i) {
      const int v = round * 10 + i;
      ASSERT_TRUE(queue.Push(&v, false));
    }
    EXPECT_EQ(queue.GetCount(), 3u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(PopInt(queue), round * 10 + i);
    EXPECT_EQ(PopInt(queue), round * 10 + 2);
  }
  EXPECT_EQ(queue.GetSlotCount(), 4u);
}

TEST(BlockingRingQueue, CopiesWholeElements) {
  struct Record {
    void* pointer;
    double value;
    char tag[9];
  };
  BlockingRingQueue queue(sizeof(Record), 0);
  // A pointer, a double and a char array check that the whole element is copied, not just a
  // leading word.
  Record in = {&in, 2.5, "abcdefgh"};
  queue.Push(&in, false);
  Record out = {};
  // The blocking pop returns at once because an element is already queued.
  ASSERT_TRUE(queue.Pop(&out, true));
  EXPECT_EQ(out.pointer, &in);
  EXPECT_EQ(out.value, 2.5);
  EXPECT_STREQ(out.tag, "abcdefgh");
}

TEST(BlockingRingQueue, EmptyNonBlockingPopFailsAtOnce) {
  BlockingRingQueue queue(sizeof(int), 4);
  int value = 7;
  EXPECT_FALSE(queue.Pop(&value, false));
  // A failed pop leaves the output untouched.
  EXPECT_EQ(value, 7);
}

TEST(BlockingRingQueue, FullBoundedQueueRefusesOrBlocksUntilAPop) {
  BlockingRingQueue queue(sizeof(int), 1);
  const int first = 1, second = 2;
  ASSERT_TRUE(queue.Push(&first, false));
  EXPECT_FALSE(queue.Push(&second, false));

  struct Args {
    BlockingRingQueue* queue;
    std::atomic<bool> pushed{false};
  } args;
  args.queue = &queue;
  Thread pusher;
  pusher.Run([](void* data) -> void* {
    Args* a = static_cast<Args*>(data);
    const int value = 2;
    a->queue->Push(&value, true);
    a->pushed.store(true);
    return nullptr;
  }, &args);
  // The short sleep lets the pusher reach its blocking push; the check only shows it has not
  // finished yet.
  Thread::Sleep(0.01);
  EXPECT_FALSE(args.pushed.load()) << "a blocking push into a full queue must wait";
  // This pop frees the only slot, which releases the waiting pusher; WaitForExit then guarantees
  // its store is done.
  EXPECT_EQ(PopInt(queue), 1);
  pusher.WaitForExit(false);
  EXPECT_TRUE(args.pushed.load());
  EXPECT_EQ(PopInt(queue), 2);
}

// Producers push distinct values, consumers pop blocking until they take a
// stop value; every value must arrive exactly once.
void RunManyProducersManyConsumers(size_t capacity) {
  constexpr int kProducers = 4, kConsumers = 4, kPerProducer = 2000;
  BlockingRingQueue queue(sizeof(int), capacity);
  // One counter per value; they are atomic because the consumers increment them concurrently.
  std::vector<std::atomic<int>> seen(kProducers * kPerProducer);
  struct Producer {
    BlockingRingQueue* queue;
    int first;
  } producers[kProducers];
  struct Consumer {
    BlockingRingQueue* queue;
    std::vector<std::atomic<int>>* seen;
  } consumer{&queue, &seen};

  Thread producerThreads[kProducers], consumerThreads[kConsumers];
  for (int c = 0; c < kConsumers; ++c)
    consumerThreads[c].Run([](void* data) -> void* {
      Consumer* self = static_cast<Consumer*>(data);
      for (;;) {
        int value;
        self->queue->Pop(&value, true);
        // A negative value is the stop signal. Each consumer takes exactly one, which is why one
        // stop value per consumer is pushed below.
        if (value < 0) return nullptr;
        (*self->seen)[value].fetch_add(1);
      }
    }, &consumer);
  for (int p = 0; p < kProducers; ++p) {
    // Producer p pushes the disjoint range [p*2000, p*2000+2000), so the 8000 values index seen
    // without overlap.
    producers[p] = {&queue, p * kPerProducer};
    producerThreads[p].Run([](void* data) -> void* {
      Producer* self = static_cast<Producer*>(data);
      for (int i = 0; i < kPerProducer; ++i) {
        const int value = self->first + i;
        if (!self->queue->Push(&value, true)) ADD_FAILURE() << "push refused";
      }
      return nullptr;
    }, &producers[p]);
  }
  // All producers finish before any stop value is queued, so FIFO order puts every real value
  // ahead of the stops.
  for (Thread& t : producerThreads) t.WaitForExit(false);
  const int stop = -1;
  for (int c = 0; c < kConsumers; ++c) queue.Push(&stop, true);
  for (Thread& t : consumerThreads) t.WaitForExit(false);

  int wrong = 0;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].load() != 1) ++wrong;
  EXPECT_EQ(wrong, 0) << "values not seen exactly once";
  EXPECT_EQ(queue.GetCount(), 0u);
}

// Capacity 8 is far below the 8000 values, so producers and consumers block on each other often.
TEST(BlockingRingQueue, ManyProducersManyConsumersBounded) { RunManyProducersManyConsumers(8); }

TEST(BlockingRingQueue, ManyProducersManyConsumersGrowing) { RunManyProducersManyConsumers(0); }

}  // namespace
