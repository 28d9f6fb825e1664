#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Document.h"

namespace {

using host::Item;
using host::ItemList;
using host::ItemPtr;

ItemPtr Named(int i) {
  auto p = Item::Path({host::PathPoint::Corner(i, i)}, false);
  p->name = std::to_string(i);
  return p;
}

// Holds the list to a plain vector through every way of changing and reading it.
void ExpectSame(const ItemList& list, const std::vector<ItemPtr>& want, const std::string& trace) {
  ASSERT_EQ(list.size(), want.size()) << trace;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(list[i], want[i]) << trace << ", index " << i;
    ASSERT_EQ(list.PositionOf(want[i].get()), i + 1) << trace << ", place of " << want[i]->name;
  }
}

// Random removals (with holes left behind and closed again), additions, insertions and erasures
// through iterators, in-place replacement and walks, each followed by every index and every place.
TEST(ItemList, IndexesAndPlacesFollowEveryChange) {
  std::mt19937 rng(9);
  ItemList list;
  std::vector<ItemPtr> want, gone;
  int next = 0;
  for (int i = 0; i < 200; ++i) want.push_back(Named(next++));
  list = want;
  for (int step = 0; step < 3000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 9)(rng);
    const std::string trace = "step " + std::to_string(step) + " op " + std::to_string(op);
    if (op <= 4 && !want.empty()) {  // take one out
      const size_t i = std::uniform_int_distribution<size_t>(0, want.size() - 1)(rng);
      ASSERT_EQ(list.Take(want[i].get()), want[i]) << trace;
      gone.push_back(want[i]);
      want.erase(want.begin() + static_cast<long>(i));
    } else if (op <= 6) {
      want.push_back(Named(next++));
      list.push_back(want.back());
    } else if (op == 7 && !want.empty()) {  // through iterators, as a vector is changed
      const size_t i = std::uniform_int_distribution<size_t>(0, want.size() - 1)(rng);
      if (rng() % 2) {
        want.insert(want.begin() + static_cast<long>(i), Named(next++));
        list.insert(list.begin() + static_cast<long>(i), want[i]);
      } else {
        gone.push_back(want[i]);
        want.erase(want.begin() + static_cast<long>(i));
        list.erase(list.begin() + static_cast<long>(i));
      }
    } else if (op == 8 && !want.empty()) {  // another item put in a place
      const size_t i = std::uniform_int_distribution<size_t>(0, want.size() - 1)(rng);
      gone.push_back(want[i]);
      want[i] = Named(next++);
      list[i] = want[i];
    } else {
      ASSERT_TRUE(std::equal(list.begin(), list.end(), want.begin(), want.end())) << trace;
    }
    if (step % 7 == 0 || step > 2900) ExpectSame(list, want, trace);
    // An item no longer in the list has no place there, and taking it again takes nothing.
    if (!gone.empty()) {
      const Item* g = gone[rng() % gone.size()].get();
      ASSERT_EQ(list.PositionOf(g), 0u) << trace;
      ASSERT_EQ(list.Take(g), nullptr) << trace;
    }
  }
  ExpectSame(list, want, "at the end");
}

// A copy and a moved list keep answering for their own items; an item in a container list and in
// a selection at once has a place in each.
TEST(ItemList, CopiesMovesAndTwoKindsOfListKeepTheirPlaces) {
  std::vector<ItemPtr> items;
  for (int i = 0; i < 50; ++i) items.push_back(Named(i));
  ItemList list = items;
  ItemList selection(ItemList::kSelection);
  for (int i = 49; i >= 0; i -= 2) selection.push_back(items[static_cast<size_t>(i)]);
  for (int i = 0; i < 10; ++i) list.Take(items[static_cast<size_t>(i)].get());  // holes at the front
  std::vector<ItemPtr> rest(items.begin() + 10, items.end());
  ExpectSame(list, rest, "with holes");
  EXPECT_EQ(selection.PositionOf(items[49].get()), 1u);
  EXPECT_EQ(selection.PositionOf(items[1].get()), 25u);
  EXPECT_EQ(selection.PositionOf(items[2].get()), 0u);

  const ItemList copy = list;
  ExpectSame(copy, rest, "the copy");
  std::vector<ItemList> lists;
  lists.push_back(std::move(list));
  for (int i = 0; i < 20; ++i) lists.emplace_back();  // moves the first one as the vector grows
  ExpectSame(lists[0], rest, "the moved list");
  ASSERT_EQ(lists[0].Take(items[30].get()), items[30]);
  rest.erase(rest.begin() + 20);
  ExpectSame(lists[0], rest, "the moved list after a removal");
}

// A document removes top-level items from whichever layer holds them, nested ones from their
// container, and every removed item from the selection; places count only what is left.
TEST(ItemList, TheDocumentRemovesAndPlacesItemsInAnyLayerOrContainer) {
  host::Document doc;
  doc.layers.push_back(host::Layer{"Layer 2", {}});
  std::vector<ItemPtr> top;
  for (int i = 0; i < 40; ++i) {
    top.push_back(Named(i));
    doc.layers[static_cast<size_t>(i % 2)].items.push_back(top.back());
    doc.selection.push_back(top.back());
  }
  auto group = Item::Container(host::kGroup, {Named(100), Named(101), Named(102)});
  doc.layers[1].items.push_back(group);
  const Item* middle = group->children[1].get();
  EXPECT_EQ(doc.ZOrderPosition(middle), 2);
  doc.Remove(group->children[0].get());
  EXPECT_EQ(doc.ZOrderPosition(middle), 1);
  EXPECT_EQ(group->children.size(), 2u);

  for (int i = 0; i < 40; i += 3) doc.Remove(top[static_cast<size_t>(i)].get());
  for (int layer = 0; layer < 2; ++layer) {
    int place = 0;
    for (int i = layer; i < 40; i += 2) {
      const Item* it = top[static_cast<size_t>(i)].get();
      if (i % 3 == 0) {
        EXPECT_TRUE(it->removed) << i;
        EXPECT_EQ(doc.ZOrderPosition(it), 0) << i;
      } else {
        EXPECT_EQ(doc.ZOrderPosition(it), ++place) << i;
      }
    }
  }
  EXPECT_EQ(doc.selection.size(), 40u - 14u);
  for (const ItemPtr& s : doc.selection) EXPECT_FALSE(s->removed) << s->name;
  EXPECT_EQ(doc.ZOrderPosition(group.get()), 14);
}

}  // namespace

namespace {

// A list that never held an item costs a pointer: walking, copying and reading it make nothing,
// and it starts working at its first item, also through an iterator of the empty list.
TEST(ItemList, AnEmptyListWorksFromItsFirstItem) {
  EXPECT_EQ(sizeof(host::ItemList), sizeof(void*));
  host::ItemList empty;
  for (auto& it : empty) ADD_FAILURE() << it->name;
  const host::ItemList copy = empty;
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(empty.PositionOf(nullptr), 0u);
  const host::ItemPtr a = host::Item::Path({}, false), b = host::Item::Path({}, false);
  empty.insert(empty.begin(), a);
  empty.push_back(b);
  EXPECT_EQ(empty.PositionOf(b.get()), 2u);
  EXPECT_EQ(empty.Take(a.get()), a);
  EXPECT_EQ(empty.PositionOf(b.get()), 1u);
}

}  // namespace
