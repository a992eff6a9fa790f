/*
 * Connects the libxml2 documents to their COM faces. One group of functions finds the document
 * behind an interface and turns its Status into HRESULTs and BSTRs. Another hands elements out and
 * takes them in as nodes, copying both ways so that no tree is shared with a caller. The last part
 * is a collection found by position or key, whose key index is rebuilt on the next key lookup
 * after positions have shifted.
 */
#include "framework/xml/xmlobjects.h"

#include <algorithm>
#include <cctype>

namespace OrvFDT::xml {

// Answering the private interface is the test for a document of this framework; null and foreign
// objects give null. The returned pointer is borrowed and ends with the object.
Document* CoreOf(IUnknown* object)
{
    if (!object)
        return nullptr;
    IOrvXMLDocument* doc = nullptr;
    if (FAILED(object->QueryInterface(IID_IOrvXMLDocument, reinterpret_cast<void**>(&doc))) || !doc)
        return nullptr;
    Document* core = &doc->Core();
    doc->Release();  // the caller holds the object
    return core;
}

HRESULT InfoGetXML(Document& doc, BSTR* xml)
{
    if (!xml)
        return E_POINTER;
    *xml = nullptr;
    std::string text;
    // Saves into a local string first, so *xml stays null when Save refuses.
    Status s = doc.Save(text);
    if (!s.ok())
        return s.hr;
    *xml = Bstr(text);
    return S_OK;
}

HRESULT InfoLoadXML(Document& doc, BSTR xml, VARIANT_BOOL* ok)
{
    if (!ok)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    // The flag is already false here, so a refusal gives both a failure code and a false flag.
    Status s = doc.Load(xml);
    if (!s.ok())
        return s.hr;
    *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT InfoErrorString(Document& doc, BSTR* info)
{
    if (!info)
        return E_POINTER;
    *info = Bstr(doc.Error());
    return S_OK;
}

// ---- nodes -----------------------------------------------------------------------------------------

namespace {

// A snapshot of one element in a document of its own. Later changes to the source tree do not show
// in it, and it stays usable after the source is gone. The methods expect a root element, which
// MakeNode sets before handing the node out.
class CXMLDOMNode : public CComObjectRootEx<CComSingleThreadModel>,
                    public IDispatchImpl<IXMLDOMNode, &IID_IXMLDOMNode, &LIBID_FDT100, 1, 0>,
                    public IOrvXMLNode {
public:
    BEGIN_COM_MAP(CXMLDOMNode)
    COM_INTERFACE_ENTRY(IXMLDOMNode)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOrvXMLNode)
    END_COM_MAP()

    STDMETHODIMP get_nodeName(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        xmlNode* e = Element();
        std::string n = reinterpret_cast<const char*>(e->name);
        // With prefix "p" and name "Tag" the result is "p:Tag". A default namespace has no prefix,
        // so the name stays bare.
        if (e->ns && e->ns->prefix)
            n = std::string(reinterpret_cast<const char*>(e->ns->prefix)) + ":" + n;
        *name = Bstr(n);
        return S_OK;
    }
    STDMETHODIMP get_nodeType(LONG* kind) override
    {
        if (!kind)
            return E_POINTER;
        *kind = 1;  // element
        return S_OK;
    }
    STDMETHODIMP get_text(BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        // Joins the text of all descendants: <a>x<b>y</b></a> gives "xy". The buffer is a new
        // allocation that must be freed below.
        xmlChar* content = xmlNodeGetContent(Element());
        *text = Bstr(content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
        return S_OK;
    }
    STDMETHODIMP get_xml(BSTR* xml) override
    {
        if (!xml)
            return E_POINTER;
        *xml = Bstr(SerializeNode(Element()));
        return S_OK;
    }
    xmlNode* Element() override { return xmlDocGetRootElement(m_doc.get()); }

    DocPtr m_doc;
};

// Copies the whole subtree for the parent's document and appends it as the last child. The
// parent's tree then owns the copy. Null means the copy failed and the parent is unchanged.
xmlNode* CopyInto(xmlNode* element, xmlNode* parent)
{
    xmlNode* copy = xmlDocCopyNode(element, parent->doc, 1);
    if (copy)
        xmlAddChild(parent, copy);
    return copy;
}

}  // namespace

HRESULT MakeNode(xmlNode* element, IXMLDOMNode** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!element)
        return E_INVALIDARG;
    CComObject<CXMLDOMNode>* p = nullptr;
    HRESULT hr = CComObject<CXMLDOMNode>::CreateInstance(&p);
    if (FAILED(hr))
        return hr;
    // Taken before the copy, so that Release on the failure path destroys the object together with
    // its document.
    p->AddRef();
    p->m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copy = xmlDocCopyNode(element, p->m_doc.get(), 1);
    if (!copy) {
        p->Release();
        return E_OUTOFMEMORY;
    }
    // Ownership of the copy passes to the document here; it must not be freed separately.
    xmlDocSetRootElement(p->m_doc.get(), copy);
    *out = p;
    return S_OK;
}

// Appends a copy of the node to the parent. Nodes made by MakeNode are copied directly; others are
// asked for their XML text, which is parsed under the limits. On failure *copy is null.
Status ImportNode(IXMLDOMNode* node, xmlNode* parent, const XmlLimits& limits, xmlNode** copy)
{
    *copy = nullptr;
    if (!node)
        return Status::Fail(E_POINTER, "no node");
    IOrvXMLNode* own = nullptr;
    if (SUCCEEDED(node->QueryInterface(IID_IOrvXMLNode, reinterpret_cast<void**>(&own))) && own) {
        *copy = CopyInto(own->Element(), parent);
        own->Release();
        return *copy ? Status{} : Status::Fail(E_OUTOFMEMORY, "out of memory");
    }
    BSTR text = nullptr;
    const HRESULT hr = node->get_xml(&text);
    if (FAILED(hr)) {
        SysFreeString(text);
        return Status::Fail(hr, "the node does not give its XML text");
    }
    Status s;
    DocPtr doc;
    // Counts UTF-16 units, not bytes. A unit never takes less than one byte in UTF-8, so a text
    // over the limit here is surely over it in bytes, and the conversion is spared. Parse receives
    // the limits for the rest.
    if (SysStringLen(text) > limits.maxBytes)
        s = Status::Fail(XML_E_TOOLARGE, "the node's text is larger than the limit of " +
                                             std::to_string(limits.maxBytes) + " bytes");
    else
        doc = Parse(Utf8(text), limits, s);
    SysFreeString(text);
    // Covers both the oversized text and a parse refusal, as s holds the reason for either. The
    // parsed document ends with this function, which is why its root is copied and not moved.
    if (!doc)
        return Status::Fail(s.hr, "the node's text: " + s.text);
    *copy = CopyInto(xmlDocGetRootElement(doc.get()), parent);
    return *copy ? Status{} : Status::Fail(E_OUTOFMEMORY, "out of memory");
}

// ---- collection ---------------------------------------------------------------------------------------

namespace {

// Keys compare without regard to (ASCII) case.
std::string FoldKey(std::string key)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can be.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

// The caller owns the one reference in *out. *self is the same object without a reference of its
// own, for filling it through Append, and is valid while *out is held.
HRESULT CXMLCollection::Create(_Collection** out, CXMLCollection** self)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComObject<CXMLCollection>* p = nullptr;
    HRESULT hr = CComObject<CXMLCollection>::CreateInstance(&p);
    if (FAILED(hr))
        return hr;
    p->AddRef();
    *out = p;
    if (self)
        *self = p;
    return S_OK;
}

// Skips the key checks of Add. If a key is repeated, the later entry is the one found.
void CXMLCollection::Append(const VARIANT& item, std::string key)
{
    Insert(m_items.size(), Entry{CComVariant(item), std::move(key)});
}

// Expects at to be no more than the size. An entry added at the end can go straight into the
// index; one put in the middle shifts those behind it, so the index is marked stale. The key must
// be read before e is moved.
void CXMLCollection::Insert(size_t at, Entry e)
{
    if (at < m_items.size())
        m_keysMoved = true;
    else if (!e.key.empty() && !m_keysMoved)
        m_byKey[FoldKey(e.key)] = at;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
}

// Returns a zero-based position, or -1. The rebuild happens here, so several inserts or removals
// in a row cost one pass.
long CXMLCollection::FindKey(const std::string& key)
{
    if (m_keysMoved) {
        m_byKey.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].key.empty())
                m_byKey[FoldKey(m_items[i].key)] = i;
        m_keysMoved = false;
    }
    auto it = m_byKey.find(FoldKey(key));
    return it == m_byKey.end() ? -1 : static_cast<long>(it->second);
}

long CXMLCollection::Find(const VARIANT* index)
{
    if (IsMissing(index))
        return -1;
    VARIANT v;
    VariantInit(&v);
    // Works on a copy with any VT_BYREF resolved, so the type test below sees the value itself.
    if (FAILED(VariantCopyInd(&v, index)))
        return -1;
    long found = -1;
    if (v.vt == VT_BSTR) {
        found = FindKey(Utf8(v.bstrVal));
    } else {
        long long n = 0;
        // Callers count from 1: with three items, 1 gives position 0, 3 gives 2, and 0 or 4 gives
        // -1. A string is taken as a key, so "2" does not mean the second item.
        if (IntegerOf(&v, n) == VariantInt::ok && n >= 1 && n <= static_cast<long long>(m_items.size()))
            found = static_cast<long>(n - 1);
    }
    VariantClear(&v);
    return found;
}

STDMETHODIMP CXMLCollection::Item(VARIANT* Index, VARIANT* pvarRet)
{
    if (!Index || !pvarRet)
        return E_POINTER;
    // Initialises without clearing, so the caller must not pass a variant that still owns
    // something. The result is a copy made by VariantCopy.
    VariantInit(pvarRet);
    const long i = Find(Index);
    if (i < 0)
        return DISP_E_BADINDEX;
    return VariantCopy(pvarRet, &m_items[static_cast<size_t>(i)].item);
}

// The checks come before Insert, so a refused call leaves the items as they were.
STDMETHODIMP CXMLCollection::Add(VARIANT* Item, VARIANT* Key, VARIANT* Before, VARIANT* After)
{
    if (!Item)
        return E_POINTER;
    std::string key;
    if (!IsMissing(Key)) {
        VARIANT k;
        VariantInit(&k);
        // A key must be a string, because Find takes numbers as positions.
        if (FAILED(VariantCopyInd(&k, Key)) || k.vt != VT_BSTR) {
            VariantClear(&k);
            return DISP_E_TYPEMISMATCH;
        }
        key = Utf8(k.bstrVal);
        VariantClear(&k);
        if (key.empty())
            return E_INVALIDARG;
        if (FindKey(key) >= 0)
            return E_INVALIDARG;  // keys are unique
    }
    if (!IsMissing(Before) && !IsMissing(After))
        return E_INVALIDARG;
    size_t at = m_items.size();
    if (!IsMissing(Before) || !IsMissing(After)) {
        const long i = Find(IsMissing(Before) ? After : Before);
        if (i < 0)
            return DISP_E_BADINDEX;
        // Before item 2 (position 1) inserts at 1; After item 2 inserts at 2. Without either, the
        // item goes to the end.
        at = static_cast<size_t>(i) + (IsMissing(Before) ? 1 : 0);
    }
    VARIANT item;
    VariantInit(&item);
    // Resolves a by-reference argument, so the stored item does not point at the caller's
    // variable.
    HRESULT hr = VariantCopyInd(&item, Item);
    if (FAILED(hr))
        return hr;
    Entry e;
    e.item = item;
    e.key = std::move(key);
    VariantClear(&item);
    Insert(at, std::move(e));
    return S_OK;
}

STDMETHODIMP CXMLCollection::Count(LONG* pi4)
{
    if (!pi4)
        return E_POINTER;
    *pi4 = static_cast<LONG>(m_items.size());
    return S_OK;
}

STDMETHODIMP CXMLCollection::Remove(VARIANT* Index)
{
    if (!Index)
        return E_POINTER;
    const long i = Find(Index);
    if (i < 0)
        return DISP_E_BADINDEX;
    m_items.erase(m_items.begin() + i);
    // The entries behind the removed one have moved down by one, so their indexed positions no
    // longer hold; the next FindKey rebuilds them.
    m_keysMoved = true;
    return S_OK;
}

// The platform has no enumerator interface, and nothing here walks a collection by one.
STDMETHODIMP CXMLCollection::_NewEnum(IUnknown** ppunk)
{
    if (ppunk)
        *ppunk = nullptr;
    return E_NOTIMPL;
}

}  // namespace OrvFDT::xml
