/*
 * Exercises the array, list and map collections: what happens to elements when a container grows
 * or is edited, which positions stay usable, the order of walks, and which calls are refused.
 * Refusals go through ThrowsInvalidArg, which turns the thrown exception into a bool. List
 * contents go through Items, which copies them into a vector for one comparison. Walks look alike
 * for lists and maps: the call that delivers an element also moves the position on, and a null
 * position ends the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/collections.h"

namespace {

// Runs f and answers whether it threw the class library's invalid-argument exception.
template <class F>
bool ThrowsInvalidArg(F f)
{
    // The exception is thrown as a pointer, so the handler has to call Delete on it. Another
    // exception type is not caught here and fails the test that called.
    try {
        f();
    } catch (CInvalidArgException* e) {
        e->Delete();
        return true;
    }
    return false;
}

std::vector<std::string> Items(const CStringList& list)
{
    std::vector<std::string> out;
    // GetNext advances pos itself, so the loop header has no step; an empty list starts at null
    // and yields an empty vector.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos).Str());
    return out;
}

// A record that owns an object and frees it in its destructor, held by value in an array.
// Its copies own copies, so a copy made behind the owner's back shows as a new address.
struct OwningRecord {
    int* owned = nullptr;
    OwningRecord() = default;
    OwningRecord(const OwningRecord& o) : owned(o.owned ? new int(*o.owned) : nullptr) {}
    OwningRecord& operator=(const OwningRecord& o)
    {
        // Without this check a self-assignment would delete the int and then read it for the copy.
        if (this != &o) {
            delete owned;
            owned = o.owned ? new int(*o.owned) : nullptr;
        }
        return *this;
    }
    ~OwningRecord() { delete owned; }
    // Expects a record that owns nothing yet, because the old pointer is overwritten and not
    // freed.
    void Own(int v) { owned = new int(v); }
};

TEST(CArrayTest, RecordsKeepWhatTheyOwnWhileTheArrayChanges)
{
    CArray<OwningRecord, OwningRecord&> records;
    records.SetSize(4);
    std::vector<int*> addresses;
    for (int i = 0; i < 4; ++i) {
        records[i].Own(i);
        addresses.push_back(records[i].owned);
    }
    // Growing and shifting must neither copy nor destroy the records that stay.
    records.SetSize(200);
    // The array's argument type is a non-const reference, so the inserted record has to be a named
    // object.
    OwningRecord extra;
    // Three empty records move the old records 0 to 3 to indexes 3 to 6. Removing index 4 then
    // takes out record 1, so records 2 and 3 end at 4 and 5, and the size is 200 + 3 - 1 = 202.
    records.InsertAt(0, extra, 3);
    records.RemoveAt(4);  // record 1
    ASSERT_EQ(records.GetSize(), 202);
    EXPECT_EQ(records[3].owned, addresses[0]);
    EXPECT_EQ(records[4].owned, addresses[2]);
    EXPECT_EQ(records[5].owned, addresses[3]);
    EXPECT_EQ(*records[5].owned, 3);
    EXPECT_EQ(records.ElementAt(0).owned, nullptr);
    records.RemoveAll();
    EXPECT_TRUE(records.IsEmpty());
}

TEST(CArrayTest, PlainElementsGrowWithZerosAndShareOneBlock)
{
    CArray<float> steps;
    EXPECT_EQ(steps.Add(0.5f), 0);
    // Index 3 is past the only element, so the size becomes 4 and the gap at 1 and 2 is filled
    // with zeros.
    steps.SetAtGrow(3, 2.0f);
    ASSERT_EQ(steps.GetSize(), 4);
    EXPECT_EQ(steps[1], 0.0f);
    EXPECT_EQ(steps.GetAt(3), 2.0f);
    steps.InsertAt(6, 9.0f);  // past the end: grows first
    ASSERT_EQ(steps.GetCount(), 7);
    EXPECT_EQ(steps.GetUpperBound(), 6);
    // This pointer holds only until the array changes size, so it is not used after the insertion
    // below.
    const float* data = steps.GetData();
    EXPECT_EQ(data[0], 0.5f);
    EXPECT_EQ(data[6], 9.0f);
    // Source and target are the same array, so the seven elements must survive their own shifting.
    // The result is the sequence twice: 0.5 at 0 and 7, 9 at 6 and 13.
    steps.InsertAt(0, &steps);  // inserting itself
    EXPECT_EQ(steps.GetSize(), 14);
    EXPECT_EQ(steps[7], 0.5f);
    EXPECT_EQ(steps[13], 9.0f);
    steps.SetSize(0);
    EXPECT_TRUE(steps.IsEmpty());
}

// With one element, index 1 is the first bad one, and RemoveAt(0, 2) starts in range but runs past
// the end. SetAt does not grow the array, unlike SetAtGrow and InsertAt. The last two checks show
// that the refused calls changed nothing.
TEST(CArrayTest, BadIndexesThrowInvalidArgument)
{
    CArray<int> a;
    a.Add(7);
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(1); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a[-1]; }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAt(5, 1); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(0, 2); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetSize(-1); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.InsertAt(-1, 1); }));
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], 7);
}

TEST(CStringArrayTest, EditsCopiesAndAppends)
{
    CStringArray names;
    names.Add("TAGNME");
    names.Add(CString("TAGNMB"));
    // TAGNMB moves from index 1 to 2, where the next call replaces it.
    names.InsertAt(1, "MSG");
    names.SetAt(2, "DEVID");
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "TAGNME");
    EXPECT_EQ(names.GetAt(1), "MSG");
    EXPECT_EQ(names[2], "DEVID");

    CStringArray copy = names;  // by value
    copy.RemoveAt(0);
    EXPECT_EQ(names.GetSize(), 3);
    EXPECT_EQ(copy.GetSize(), 2);

    // Append answers the index of the first element it added, which is the old size 3. The number
    // to copy has to be fixed before growing, since the source grows too.
    EXPECT_EQ(names.Append(names), 3);  // appending itself doubles it
    ASSERT_EQ(names.GetSize(), 6);
    EXPECT_EQ(names[5], "DEVID");

    copy.Copy(names);
    EXPECT_EQ(copy.GetSize(), 6);
    // The copy has six elements, so writing index 8 makes nine and leaves 6 and 7 as empty
    // strings.
    copy.SetAtGrow(8, "LAST");
    EXPECT_EQ(copy[7], "");
    EXPECT_EQ(copy[8], "LAST");
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(names.GetCount(), 6);
}

TEST(CStringListTest, CopiedByValueIsIndependent)
{
    const auto build = [] {
        CStringList l;
        l.AddTail("PV");
        l.AddTail("SV");
        return l;
    };
    CStringList a = build();
    CStringList b = a;
    b.AddTail("TV");
    // GetHead on a non-const list gives a reference into the node, so this edits b in place and
    // would show in a if the two shared nodes.
    b.GetHead() = "changed";
    EXPECT_EQ(Items(a), (std::vector<std::string>{"PV", "SV"}));
    EXPECT_EQ(Items(b), (std::vector<std::string>{"changed", "SV", "TV"}));
    a = b;
    EXPECT_EQ(a.GetCount(), 3);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b.GetCount(), 3);
}

TEST(CStringListTest, PositionsSurviveChangesElsewhere)
{
    CStringList l;
    // b and d are kept across the insertions and removals around them and used again below; a
    // position becomes invalid only when its own element is removed.
    const POSITION b = l.AddTail("b");
    l.AddHead("a");
    const POSITION d = l.AddTail("d");
    l.InsertBefore(d, "c");
    l.InsertAfter(d, "e");
    // A null position means the end of the list on that side: InsertBefore adds a new head,
    // InsertAfter a new tail.
    l.InsertBefore(nullptr, "head");
    l.InsertAfter(nullptr, "tail");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"head", "a", "b", "c", "d", "e", "tail"}));

    l.RemoveAt(l.Find("c"));
    EXPECT_EQ(l.RemoveHead(), "head");
    EXPECT_EQ(l.RemoveTail(), "tail");
    EXPECT_EQ(l.GetAt(b), "b");
    EXPECT_EQ(l.GetAt(d), "d");
    l.SetAt(b, "B");

    POSITION back = l.GetTailPosition();
    std::vector<std::string> reversed;
    while (back)
        reversed.push_back(l.GetPrev(back).Str());
    EXPECT_EQ(reversed, (std::vector<std::string>{"e", "d", "B", "a"}));

    // The list is now a, B, d, e. Index 4 is one past the end and answers null instead of
    // throwing.
    EXPECT_EQ(l.FindIndex(1), l.Find("B"));
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.Find("a", l.GetHeadPosition()), nullptr);  // search starts after the head
    EXPECT_EQ(l.Find("missing"), nullptr);
}

// Asking an empty list for a position answers null, while asking it for an element throws.
TEST(CStringListTest, EmptyListAndNullPositionThrow)
{
    CStringList l;
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.GetHead(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.RemoveTail(); }));
    // GetNext takes the position by reference, so the null has to be in a variable.
    POSITION none = nullptr;
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.GetNext(none); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.RemoveAt(nullptr); }));
}

TEST(CStringListTest, LogOfSixtyThousandRowsDropsTheOldestInOrder)
{
    CStringList log;
    // Rows 0 to 60000 make 60001 entries. The next loop runs 99 times, dropping one row and adding
    // one, so the count stays, the head becomes 99 and the tail 60099.
    for (int i = 0; i < 60001; ++i)
        log.AddTail(CString(std::to_string(i)));
    for (int i = 60001; i < 60100; ++i) {
        log.RemoveHead();
        log.AddTail(CString(std::to_string(i)));
    }
    EXPECT_EQ(log.GetCount(), 60001);
    EXPECT_EQ(log.GetHead(), "99");
    EXPECT_EQ(log.GetTail(), "60099");
}

TEST(CListTest, ValuesByPosition)
{
    CList<int> l;
    l.AddTail(2);
    l.AddHead(1);
    const POSITION three = l.AddTail(3);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.Find(3), three);
    l.InsertAfter(three, 4);
    // Building a decimal number checks the order as well as the values: 1, 12, 123, 1234.
    int sum = 0;
    for (POSITION pos = l.GetHeadPosition(); pos;)
        sum = sum * 10 + l.GetNext(pos);
    EXPECT_EQ(sum, 1234);
    EXPECT_EQ(l.GetTail(), 4);
}

TEST(CMapTest, LookupSetAtRemoveAndOrder)
{
    CMap<int, int, int, int> ranges;
    int value = -5;
    EXPECT_FALSE(ranges.Lookup(1, value));
    EXPECT_EQ(value, -5);  // untouched when absent

    ranges.SetAt(40, 57);
    ranges.SetAt(1, 13);
    ranges.SetAt(170, 182);
    ranges.SetAt(40, 58);  // replaced in place
    // Indexing adds a missing key, unlike Lookup, which changes neither the map nor the output
    // value.
    ranges[99];            // added with a default value
    EXPECT_EQ(ranges.GetCount(), 4);
    ASSERT_TRUE(ranges.Lookup(40, value));
    EXPECT_EQ(value, 58);

    std::vector<std::pair<int, int>> walk;
    for (POSITION pos = ranges.GetStartPosition(); pos;) {
        int k, v;
        ranges.GetNextAssoc(pos, k, v);
        walk.emplace_back(k, v);
    }
    // The walk follows the order of first insertion, not the keys, and replacing the value of 40
    // did not move it.
    EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{40, 58}, {1, 13}, {170, 182}, {99, 0}}));

    // Removing another key while walking leaves the walk's position valid.
    POSITION pos = ranges.GetStartPosition();
    int k, v;
    ranges.GetNextAssoc(pos, k, v);  // pos now at key 1
    // 170 comes right after the entry pos stands on, so the walk has to go from 1 straight to 99.
    EXPECT_TRUE(ranges.RemoveKey(170));
    EXPECT_FALSE(ranges.RemoveKey(170));
    ranges.GetNextAssoc(pos, k, v);
    EXPECT_EQ(k, 1);
    ranges.GetNextAssoc(pos, k, v);
    EXPECT_EQ(k, 99);
    EXPECT_EQ(pos, nullptr);

    ranges.RemoveAll();
    EXPECT_TRUE(ranges.IsEmpty());
    EXPECT_EQ(ranges.GetStartPosition(), nullptr);
    EXPECT_FALSE(ranges.Lookup(1, value));
}

// Derives from CObject because CMapWordToOb stores CObject pointers.
class Unit : public CObject {
public:
    explicit Unit(const char* n) : name(n) {}
    CString name;
};

TEST(CTypedPtrMapTest, NameAndIndexMapsOfRecords)
{
    // The maps hold pointers and own nothing: the units live on the stack, and RemoveAll must not
    // free them.
    CTypedPtrMap<CMapStringToPtr, CString, Unit*> byName(10);
    CTypedPtrMap<CMapWordToOb, WORD, Unit*> byIndex(10);
    Unit psi("psi"), bar("bar");
    byName.SetAt("psi", &psi);
    byName.SetAt(CString("bar"), &bar);
    byIndex.SetAt(5, &psi);
    byIndex.SetAt(6, &bar);

    Unit* found = nullptr;
    ASSERT_TRUE(byName.Lookup("bar", found));
    EXPECT_EQ(found, &bar);
    EXPECT_FALSE(byName.Lookup("BAR", found));  // keys compare exactly
    ASSERT_TRUE(byIndex.Lookup(5, found));
    EXPECT_EQ(found->name, "psi");
    EXPECT_FALSE(byIndex.Lookup(7, found));

    std::vector<std::string> keys;
    for (POSITION pos = byName.GetStartPosition(); pos;) {
        CString key;
        Unit* u;
        byName.GetNextAssoc(pos, key, u);
        keys.push_back(key.Str() + "=" + u->name.Str());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"psi=psi", "bar=bar"}));

    POSITION pos = byIndex.GetStartPosition();
    WORD index;
    Unit* u;
    byIndex.GetNextAssoc(pos, index, u);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(u, &psi);

    byName.RemoveAll();
    byIndex.RemoveAll();
    EXPECT_EQ(byName.GetCount() + byIndex.GetCount(), 0);
}

}  // namespace
