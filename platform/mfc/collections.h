// The class library's collections: arrays, doubly linked lists and maps, with POSITION
// as the handle of a list node or map entry.
//
// - A list position stays valid until its own node is removed; inserting or removing
//   other nodes never moves a node.
// - Maps iterate in the order their keys were first added (SetAt of a present key keeps
//   its place), so every walk over a map is deterministic; a position stays valid until
//   its own key is removed.
// - An index outside the array, an empty list's head or tail, or a null position throws
//   CInvalidArgException (by pointer, as the class library's checks do).
// - Arrays of plain types and of CString keep their elements in one block (GetData);
//   other element types are held one per allocation, so growing or shifting the array
//   never copies or destroys an element that stays (see ArrayStore).
// - CStringArray and CStringList can be copied and returned by value; the templates,
//   like the class library's, cannot (Copy/Append do it explicitly).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

struct orv_position_tag;
typedef orv_position_tag* POSITION;

namespace orvplat {

// Element types an array keeps in one block: moving them to a new block is a plain move.
template <class T>
inline constexpr bool kArrayInOneBlock = std::is_trivially_copyable_v<T>;
template <>
inline constexpr bool kArrayInOneBlock<CString> = true;

// Array elements in one block (GetData is available).
template <class T, bool OneBlock = kArrayInOneBlock<T>>
class ArrayStore {
public:
    size_t size() const { return m_v.size(); }
    T& at(size_t i) { return m_v[i]; }
    const T& at(size_t i) const { return m_v[i]; }
    void resize(size_t n) { m_v.resize(n); }
    void push_back(const T& v) { m_v.push_back(v); }
    void insert(size_t i, size_t n, const T& v) { m_v.insert(m_v.begin() + static_cast<ptrdiff_t>(i), n, v); }
    void erase(size_t i, size_t n)
    {
        m_v.erase(m_v.begin() + static_cast<ptrdiff_t>(i), m_v.begin() + static_cast<ptrdiff_t>(i + n));
    }
    void clear() { std::vector<T>().swap(m_v); }
    void reserve(size_t n) { m_v.reserve(n); }
    T* data() { return m_v.data(); }
    const T* data() const { return m_v.data(); }

private:
    std::vector<T> m_v;
};

// Array elements held one per allocation. Growing, inserting and removing move only the
// pointers, never an element that stays: a record whose destructor frees what it owns
// (a control it created) is neither copied nor destroyed behind its owner's back.
template <class T>
class ArrayStore<T, false> {
public:
    size_t size() const { return m_v.size(); }
    T& at(size_t i) { return *m_v[i]; }
    const T& at(size_t i) const { return *m_v[i]; }
    void resize(size_t n)
    {
        if (n <= m_v.size()) {
            m_v.resize(n);
            return;
        }
        m_v.reserve(n);
        while (m_v.size() < n)
            m_v.push_back(std::make_unique<T>());
    }
    void push_back(const T& v) { m_v.push_back(std::make_unique<T>(v)); }
    void insert(size_t i, size_t n, const T& v)
    {
        std::vector<std::unique_ptr<T>> fresh;
        fresh.reserve(n);
        for (size_t k = 0; k < n; ++k)
            fresh.push_back(std::make_unique<T>(v));
        m_v.insert(m_v.begin() + static_cast<ptrdiff_t>(i), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    }
    void erase(size_t i, size_t n)
    {
        m_v.erase(m_v.begin() + static_cast<ptrdiff_t>(i), m_v.begin() + static_cast<ptrdiff_t>(i + n));
    }
    void clear() { std::vector<std::unique_ptr<T>>().swap(m_v); }
    void reserve(size_t n) { m_v.reserve(n); }

private:
    std::vector<std::unique_ptr<T>> m_v;
};

template <class TYPE, class ARG_TYPE>
class ArrayBase : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_store.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_store.size() == 0; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are default-constructed (zero for plain types); the growth step is
    // accepted for the callers' sake and left to the store.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        if (newSize < 0)
            AfxThrowInvalidArgException();
        if (newSize == 0)
            m_store.clear();
        else
            m_store.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() {}
    void RemoveAll() { m_store.clear(); }

    const TYPE& GetAt(INT_PTR i) const { return m_store.at(Checked(i)); }
    TYPE& GetAt(INT_PTR i) { return m_store.at(Checked(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_store.at(Checked(i)) = v; }
    const TYPE& ElementAt(INT_PTR i) const { return m_store.at(Checked(i)); }
    TYPE& ElementAt(INT_PTR i) { return m_store.at(Checked(i)); }
    const TYPE& operator[](INT_PTR i) const { return m_store.at(Checked(i)); }
    TYPE& operator[](INT_PTR i) { return m_store.at(Checked(i)); }

    const TYPE* GetData() const
        requires kArrayInOneBlock<TYPE>
    {
        return m_store.data();
    }
    TYPE* GetData()
        requires kArrayInOneBlock<TYPE>
    {
        return m_store.data();
    }

    // Grows the array (default elements between) so that index i exists, then sets it.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        const TYPE& value = v;
        DoSetAtGrow(i, value);
    }
    INT_PTR Add(ARG_TYPE v)
    {
        const TYPE& value = v;
        m_store.push_back(value);
        return GetSize() - 1;
    }
    // Appends src's elements; answers the index of the first one.
    INT_PTR Append(const ArrayBase& src)
    {
        const INT_PTR first = GetSize();
        const size_t n = src.m_store.size();
        m_store.reserve(m_store.size() + n);
        for (size_t k = 0; k < n; ++k)
            m_store.push_back(src.m_store.at(k));
        return first;
    }
    void Copy(const ArrayBase& src)
    {
        if (this == &src)
            return;
        m_store.resize(src.m_store.size());
        for (size_t k = 0; k < src.m_store.size(); ++k)
            m_store.at(k) = src.m_store.at(k);
    }
    // Inserts count copies at index i; an index past the end grows the array first.
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1)
    {
        const TYPE& value = v;
        DoInsertAt(i, value, count);
    }
    void InsertAt(INT_PTR start, const ArrayBase* src)
    {
        if (!src || start < 0)
            AfxThrowInvalidArgException();
        const size_t n = src->m_store.size();
        if (n == 0)
            return;
        const size_t at = static_cast<size_t>(start);
        if constexpr (kArrayInOneBlock<TYPE>) {
            std::vector<TYPE> items;  // src may be this array, whose block moves
            items.reserve(n);
            for (size_t k = 0; k < n; ++k)
                items.push_back(src->m_store.at(k));
            if (at > m_store.size())
                m_store.resize(at);
            for (size_t k = 0; k < n; ++k)
                m_store.insert(at + k, 1, items[k]);
        } else {
            std::vector<const TYPE*> items;  // elements never move
            items.reserve(n);
            for (size_t k = 0; k < n; ++k)
                items.push_back(&src->m_store.at(k));
            if (at > m_store.size())
                m_store.resize(at);
            for (size_t k = 0; k < n; ++k)
                m_store.insert(at + k, 1, *items[k]);
        }
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count < 0 || i > GetSize() - count)
            AfxThrowInvalidArgException();
        m_store.erase(static_cast<size_t>(i), static_cast<size_t>(count));
    }

protected:
    size_t Checked(INT_PTR i) const
    {
        if (i < 0 || i >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(i);
    }
    void DoSetAtGrow(INT_PTR i, const TYPE& value)
    {
        if (i < 0)
            AfxThrowInvalidArgException();
        const size_t at = static_cast<size_t>(i);
        if constexpr (kArrayInOneBlock<TYPE>) {
            TYPE copy = value;  // value may be an element that growing moves
            if (at >= m_store.size())
                m_store.resize(at + 1);
            m_store.at(at) = std::move(copy);
        } else {
            if (at >= m_store.size())
                m_store.resize(at + 1);
            m_store.at(at) = value;
        }
    }
    void DoInsertAt(INT_PTR i, const TYPE& value, INT_PTR count)
    {
        if (i < 0 || count < 0)
            AfxThrowInvalidArgException();
        if (count == 0)
            return;
        const size_t at = static_cast<size_t>(i);
        if constexpr (kArrayInOneBlock<TYPE>) {
            const TYPE copy = value;  // value may be an element that growing moves
            if (at > m_store.size())
                m_store.resize(at);
            m_store.insert(at, static_cast<size_t>(count), copy);
        } else {
            if (at > m_store.size())
                m_store.resize(at);
            m_store.insert(at, static_cast<size_t>(count), value);
        }
    }

    ArrayStore<TYPE> m_store;
};

template <class TYPE, class ARG_TYPE>
class ListBase : public CObject {
public:
    ListBase() = default;
    ListBase(const ListBase& other) : CObject() { AppendAll(other); }
    ListBase(ListBase&& other) noexcept : CObject() { Swap(other); }
    ListBase& operator=(const ListBase& other)
    {
        if (this != &other) {
            ListBase copy(other);
            Swap(copy);
        }
        return *this;
    }
    ListBase& operator=(ListBase&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }
    ~ListBase() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return NonEmpty(m_head)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
    TYPE& GetTail() { return NonEmpty(m_tail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = NonEmpty(m_head);
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        Node* n = NonEmpty(m_tail);
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }
    POSITION AddHead(ARG_TYPE v) { return Pos(LinkBefore(m_head, v)); }
    POSITION AddTail(ARG_TYPE v) { return Pos(LinkAfter(m_tail, v)); }
    void RemoveAll()
    {
        Node* n = m_head;
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    // The element at pos; pos moves to the next (null after the tail).
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = At(pos);
        pos = Pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = At(pos);
        pos = Pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = At(pos);
        pos = Pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = At(pos);
        pos = Pos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return At(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return At(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE v) { At(pos)->data = v; }
    void RemoveAt(POSITION pos) { Unlink(At(pos)); }
    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, ARG_TYPE v) { return Pos(LinkBefore(pos ? At(pos) : m_head, v)); }
    POSITION InsertAfter(POSITION pos, ARG_TYPE v) { return Pos(LinkAfter(pos ? At(pos) : m_tail, v)); }

    // The first element equal to v after startAfter (from the head when null); null if none.
    POSITION Find(ARG_TYPE v, POSITION startAfter = nullptr) const
    {
        const TYPE& value = v;
        for (Node* n = startAfter ? At(startAfter)->next : m_head; n; n = n->next) {
            if (n->data == value)
                return Pos(n);
        }
        return nullptr;
    }
    // The position of the element at a zero-based index; null when out of range.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return Pos(n);
    }

protected:
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };

    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* At(POSITION pos)
    {
        if (!pos)
            AfxThrowInvalidArgException();
        return reinterpret_cast<Node*>(pos);
    }
    static Node* NonEmpty(Node* n)
    {
        if (!n)
            AfxThrowInvalidArgException();
        return n;
    }
    // 'before' null links at the tail.
    Node* LinkBefore(Node* before, const TYPE& v)
    {
        Node* prev = before ? before->prev : m_tail;
        Node* n = new Node{before, prev, v};
        (prev ? prev->next : m_head) = n;
        (before ? before->prev : m_tail) = n;
        ++m_count;
        return n;
    }
    // 'after' null links at the head.
    Node* LinkAfter(Node* after, const TYPE& v) { return LinkBefore(after ? after->next : m_head, v); }
    void Unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        --m_count;
        delete n;
    }
    void AppendAll(const ListBase& other)
    {
        for (Node* n = other.m_head; n; n = n->next)
            LinkBefore(nullptr, n->data);
    }
    void Swap(ListBase& other) noexcept
    {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
        std::swap(m_count, other.m_count);
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

}  // namespace orvplat

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public orvplat::ArrayBase<TYPE, ARG_TYPE> {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
};

class CStringArray : public orvplat::ArrayBase<CString, LPCTSTR> {
public:
    using Base = orvplat::ArrayBase<CString, LPCTSTR>;
    using Base::Add;
    using Base::InsertAt;
    using Base::SetAt;
    using Base::SetAtGrow;

    INT_PTR Add(const CString& s)
    {
        m_store.push_back(s);
        return GetSize() - 1;
    }
    void SetAt(INT_PTR i, const CString& s) { m_store.at(Checked(i)) = s; }
    void SetAtGrow(INT_PTR i, const CString& s) { DoSetAtGrow(i, s); }
    void InsertAt(INT_PTR i, const CString& s, INT_PTR count = 1) { DoInsertAt(i, s, count); }
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public orvplat::ListBase<TYPE, ARG_TYPE> {
public:
    CList() = default;
    explicit CList(INT_PTR blockSize) { (void)blockSize; }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
};

class CStringList : public orvplat::ListBase<CString, LPCTSTR> {
public:
    using Base = orvplat::ListBase<CString, LPCTSTR>;
    CStringList() = default;
    explicit CStringList(INT_PTR blockSize) { (void)blockSize; }
    using Base::AddHead;
    using Base::AddTail;
    using Base::InsertAfter;
    using Base::InsertBefore;
    using Base::SetAt;

    POSITION AddHead(const CString& s) { return Pos(LinkBefore(m_head, s)); }
    POSITION AddTail(const CString& s) { return Pos(LinkAfter(m_tail, s)); }
    void SetAt(POSITION pos, const CString& s) { At(pos)->data = s; }
    POSITION InsertBefore(POSITION pos, const CString& s) { return Pos(LinkBefore(pos ? At(pos) : m_head, s)); }
    POSITION InsertAfter(POSITION pos, const CString& s) { return Pos(LinkAfter(pos ? At(pos) : m_tail, s)); }
};

namespace orvplat {
// Hash of map keys; specialise it for a key type that std::hash does not cover.
template <class KEY>
struct MapHash : std::hash<KEY> {};
}  // namespace orvplat

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    // The block size of the class library's allocator is accepted and not needed.
    CMap() = default;
    explicit CMap(INT_PTR blockSize) { (void)blockSize; }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override = default;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_index.empty(); }

    // False, with value untouched, when the key is absent.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_index.find(Key(key));
        if (it == m_index.end())
            return FALSE;
        value = it->second.value;
        return TRUE;
    }
    // The value of key, added with a default value when absent.
    VALUE& operator[](ARG_KEY key) { return Entry(Key(key)).value; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { Entry(Key(key)).value = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(Key(key));
        if (it == m_index.end())
            return FALSE;
        Unlink(&it->second);
        m_index.erase(it);
        return TRUE;
    }
    void RemoveAll()
    {
        m_index.clear();
        m_first = m_last = nullptr;
    }

    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_first); }
    // Key and value at pos; pos moves to the next entry (null after the last).
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        if (!pos)
            AfxThrowInvalidArgException();
        const Assoc* a = reinterpret_cast<const Assoc*>(pos);
        key = *a->key;
        value = a->value;
        pos = reinterpret_cast<POSITION>(a->next);
    }
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        (void)allocNow;
        m_index.reserve(hashSize);
    }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_index.bucket_count()); }

private:
    struct Assoc {
        VALUE value{};
        const KEY* key = nullptr;
        Assoc* prev = nullptr;
        Assoc* next = nullptr;
    };

    static KEY Key(ARG_KEY key) { return KEY(key); }

    Assoc& Entry(const KEY& key)
    {
        auto [it, added] = m_index.try_emplace(key);
        Assoc& a = it->second;
        if (added) {
            a.key = &it->first;
            a.prev = m_last;
            (m_last ? m_last->next : m_first) = &a;
            m_last = &a;
        }
        return a;
    }
    void Unlink(Assoc* a)
    {
        (a->prev ? a->prev->next : m_first) = a->next;
        (a->next ? a->next->prev : m_last) = a->prev;
    }

    // Entries of an unordered_map keep their addresses, so they carry the walk order.
    std::unordered_map<KEY, Assoc, orvplat::MapHash<KEY>> m_index;
    Assoc* m_first = nullptr;
    Assoc* m_last = nullptr;
};

class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
public:
    CMapStringToPtr() = default;
    explicit CMapStringToPtr(INT_PTR blockSize) : CMap(blockSize) {}
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
public:
    CMapWordToOb() = default;
    explicit CMapWordToOb(INT_PTR blockSize) : CMap(blockSize) {}
};

// A pointer map over one of the untyped maps, handing out VALUE pointers.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
public:
    CTypedPtrMap() = default;
    explicit CTypedPtrMap(INT_PTR blockSize) : BASE_CLASS(blockSize) {}

    BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& value) const
    {
        typename BASE_CLASS::BASE_VALUE v;
        if (!BASE_CLASS::Lookup(key, v))
            return FALSE;
        value = static_cast<VALUE>(v);
        return TRUE;
    }
    void SetAt(typename BASE_CLASS::BASE_ARG_KEY key, VALUE value) { BASE_CLASS::SetAt(key, value); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        typename BASE_CLASS::BASE_KEY k;
        typename BASE_CLASS::BASE_VALUE v;
        BASE_CLASS::GetNextAssoc(pos, k, v);
        key = k;
        value = static_cast<VALUE>(v);
    }
};
