/*
 * Exercises the life of a handle: emplace issues it, borrow lends out the object until give_back,
 * and release ends the handle. The add helper creates an object and checks that this worked, while
 * status_of probes a handle with a borrow it undoes at once. Some tests forge or compare handles,
 * and they rely on the layout: a slot index in the low 16 bits and a generation above it.
 */
#include "handle_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace core {
namespace {

// The value lets a test tell which object a handle led to.
struct Probe {
  explicit Probe(double v) : value(v) {}
  double value;
};

using Table = HandleTable<Probe, 1>;

uint32_t add(Table& table, double value) {
  HandleStatus status;
  const uint32_t handle = table.emplace(status, value);
  EXPECT_EQ(status, HandleStatus::Ok);
  EXPECT_NE(handle, 0u);
  return handle;
}

// A successful borrow is given back at once, because an object left in use would answer InUse to
// the next borrow.
HandleStatus status_of(Table& table, uint32_t handle) {
  HandleStatus status;
  if (table.borrow(handle, status)) table.give_back(handle);
  return status;
}

TEST(HandleTable, LiveHandlesReachTheirOwnObjects) {
  Table table;
  std::vector<uint32_t> handles;
  for (int i = 0; i < 1000; ++i) handles.push_back(add(table, i));
  // A set drops duplicates, so equal sizes mean that no two live handles are the same.
  EXPECT_EQ(std::set<uint32_t>(handles.begin(), handles.end()).size(), handles.size());
  for (int i = 0; i < 1000; ++i) {
    HandleStatus status;
    Probe* p = table.borrow(handles[i], status);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, i);
    table.give_back(handles[i]);
  }
  EXPECT_EQ(table.live_count(), 1000u);
}

TEST(HandleTable, NullStaleForeignAndMadeUpHandlesAreRefused) {
  Table table;
  HandleTable<Probe, 2> other;
  const uint32_t kept = add(table, 1);
  const uint32_t released = add(table, 2);
  ASSERT_EQ(table.release(released, 0), HandleStatus::Ok);
  const uint32_t reused = add(table, 3);  // takes the released slot
  HandleStatus status;
  const uint32_t foreign = other.emplace(status, 4.0);

  struct Case {
    const char* what;
    uint32_t handle;
    HandleStatus status;
  };
  // The table has only two slots here, so adding 100 to a handle points past them. Flipping bit 20
  // leaves the low 16 bits alone, so that handle names the right slot with a generation it does
  // not have.
  const Case cases[] = {
      {"handle 0", 0, HandleStatus::Null},
      {"released, slot reused", released, HandleStatus::Unknown},
      {"another table's handle", foreign, HandleStatus::Unknown},
      {"index past the table", kept + 100, HandleStatus::Unknown},
      {"wrong generation", kept ^ (1u << 20), HandleStatus::Unknown},
      {"live", kept, HandleStatus::Ok},
      {"live in the reused slot", reused, HandleStatus::Ok},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_of(table, c.handle), c.status) << c.what;
    // Release must refuse a bad handle with the same status as borrow. Live handles are skipped,
    // which leaves both objects for the final count of 2.
    if (c.status != HandleStatus::Ok) {
      EXPECT_EQ(table.release(c.handle, 0), c.status) << c.what;
    }
  }
  EXPECT_NE(reused, released);
  EXPECT_EQ(table.live_count(), 2u);
}

// A second argument of 0 marks the owner's release, which is refused while the object is borrowed
// and works after give_back.
TEST(HandleTable, AnObjectInUseCannotBeBorrowedOrReleasedByItsOwner) {
  Table table;
  const uint32_t h = add(table, 7);
  HandleStatus status;
  Probe* p = table.borrow(h, status);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(table.borrow(h, status), nullptr);
  EXPECT_EQ(status, HandleStatus::InUse);
  EXPECT_EQ(table.release(h, 0), HandleStatus::InUse);
  table.give_back(h);
  EXPECT_EQ(status_of(table, h), HandleStatus::Ok);  // unharmed by the refusals
  EXPECT_EQ(table.release(h, 0), HandleStatus::Ok);
  EXPECT_EQ(status_of(table, h), HandleStatus::Unknown);
}

// With 1 as the second argument, release succeeds during a borrow but is deferred: the object
// stays alive and counted until give_back destroys it.
TEST(HandleTable, TheCollectorsReleaseOfAnObjectInUseWaitsForItsOperation) {
  Table table;
  const uint32_t h = add(table, 7);
  HandleStatus status;
  Probe* p = table.borrow(h, status);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(table.release(h, 1), HandleStatus::Ok);
  EXPECT_EQ(p->value, 7);  // still there while in use
  EXPECT_EQ(table.live_count(), 1u);
  table.give_back(h);
  EXPECT_EQ(table.live_count(), 0u);
  EXPECT_EQ(status_of(table, h), HandleStatus::Unknown);
}

TEST(HandleTable, CreateAndReleaseCyclesReuseSlotsAndNeverRepeatAHandle) {
  Table table;
  const uint32_t resident = add(table, 0);
  std::set<uint32_t> seen;
  // Enough cycles to wear out two slots and start on a third. With the resident's slot that makes
  // the 4 expected below.
  const uint32_t cycles = 2 * (Table::kLastGeneration + 1) + 10;
  for (uint32_t i = 0; i < cycles; ++i) {
    const uint32_t h = add(table, i);
    ASSERT_TRUE(seen.insert(h).second) << "handle issued twice after " << i << " cycles";
    ASSERT_EQ(table.release(h, 0), HandleStatus::Ok);
  }
  // One slot for the resident, and one per spent generation range.
  EXPECT_EQ(table.slot_count(), 4u);
  EXPECT_EQ(status_of(table, resident), HandleStatus::Ok);
}

TEST(HandleTable, FreedSlotsAreReusedOldestFirst) {
  Table table;
  const uint32_t a = add(table, 1), b = add(table, 2);
  table.release(a, 0);
  table.release(b, 0);
  // Slot a was freed first, so c gets it and d gets b's. Only the index bits are compared, since a
  // reused slot issues a different handle.
  const uint32_t c = add(table, 3), d = add(table, 4);
  EXPECT_EQ(c & 0xFFFF, a & 0xFFFF);
  EXPECT_EQ(d & 0xFFFF, b & 0xFFFF);
  EXPECT_EQ(table.slot_count(), 2u);
}

TEST(HandleTable, RunningOutOfSlotsIsReportedNotWrapped) {
  Table table;
  for (uint32_t i = 0; i < Table::kMaxSlots; ++i) add(table, i);
  HandleStatus status;
  EXPECT_EQ(table.emplace(status, 0.0), 0u);
  EXPECT_EQ(status, HandleStatus::NoMemory);
}

}  // namespace
}  // namespace core
