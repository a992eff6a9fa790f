// The COM shells of the XML manager's documents: the IXMLInfo part every document carries, the
// node object that carries an element from one document to another, and the collection.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/xml/xmlcore.h"
#include "platform/com/atlobject.h"
#include "platform/com/comvariant.h"
#include "platform/com/dispatchimpl.h"

namespace OrvFDT::xml {

// Answered by every document of a manager, so that the manager reaches its core.
inline constexpr IID IID_IOrvXMLDocument = {
    0x3e87e8a3, 0xca42, 0x4cc3, {0x84, 0xb6, 0x80, 0xfd, 0x3c, 0x28, 0xb3, 0xae}};
struct IOrvXMLDocument : public IUnknown {
    virtual Document& Core() = 0;
};

// Answered by the node objects made here, so that an element is copied without a new parse.
inline constexpr IID IID_IOrvXMLNode = {0x05b0f854, 0x901f, 0x453e, {0xa3, 0x83, 0x76, 0x23, 0xe8, 0xe7, 0x93, 0x6c}};
struct IOrvXMLNode : public IUnknown {
    virtual xmlNode* Element() = 0;
};

}  // namespace OrvFDT::xml

ORV_UUIDOF(OrvFDT::xml::IOrvXMLDocument, OrvFDT::xml::IID_IOrvXMLDocument);
ORV_UUIDOF(OrvFDT::xml::IOrvXMLNode, OrvFDT::xml::IID_IOrvXMLNode);

namespace OrvFDT::xml {

// The core of a document object, or null for an object that is not one.
Document* CoreOf(IUnknown* object);

HRESULT InfoGetXML(Document& doc, BSTR* xml);
HRESULT InfoLoadXML(Document& doc, BSTR xml, VARIANT_BOOL* ok);
HRESULT InfoErrorString(Document& doc, BSTR* info);

// IXMLInfo and the private core access of a document class T (which has m_doc).
template <class T>
class CXMLInfoPart : public IDispatchImpl<IXMLInfo, &IID_IXMLInfo, &LIBID_OrvFdt2, 3, 0>, public IOrvXMLDocument {
public:
    STDMETHODIMP GetXML(BSTR* xml) override { return InfoGetXML(static_cast<T*>(this)->m_doc, xml); }
    STDMETHODIMP LoadXML(BSTR xml, VARIANT_BOOL* ok) override { return InfoLoadXML(static_cast<T*>(this)->m_doc, xml, ok); }
    STDMETHODIMP XMLErrorString(BSTR* info) override { return InfoErrorString(static_cast<T*>(this)->m_doc, info); }
    Document& Core() override { return static_cast<T*>(this)->m_doc; }
};

// The dual interface I of a document, its IDispatch answered from the OrvFdt2 library.
template <class I>
using CXMLDual = IDispatchImpl<I, &::orvplat::UuidOf<I>::value, &LIBID_OrvFdt2, 3, 0>;

// Interface map of a document with a dual interface: IDispatch is the document's own.
#define ORV_XML_DUAL_MAP(Class, Itf)                \
    BEGIN_COM_MAP(Class)                            \
    COM_INTERFACE_ENTRY(Itf)                        \
    COM_INTERFACE_ENTRY2(IDispatch, Itf)            \
    COM_INTERFACE_ENTRY(IXMLInfo)                   \
    COM_INTERFACE_ENTRY(::OrvFDT::xml::IOrvXMLDocument) \
    END_COM_MAP()

// Interface map of a document with a custom interface: IDispatch is IXMLInfo's.
#define ORV_XML_CUSTOM_MAP(Class, Itf)              \
    BEGIN_COM_MAP(Class)                            \
    COM_INTERFACE_ENTRY(Itf)                        \
    COM_INTERFACE_ENTRY(IXMLInfo)                   \
    COM_INTERFACE_ENTRY2(IDispatch, IXMLInfo)       \
    COM_INTERFACE_ENTRY(::OrvFDT::xml::IOrvXMLDocument) \
    END_COM_MAP()

// Makes a document object of class T, gives it the settings and answers interface I.
template <class T, class I>
HRESULT CreateDocument(std::shared_ptr<Settings> settings, I** out, const std::function<void(T&)>& init = {})
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComObject<T>* p = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&p);
    if (FAILED(hr))
        return hr;
    p->AddRef();
    p->m_doc.SetSettings(std::move(settings));
    if (init)
        init(*p);
    hr = p->QueryInterface(::orvplat::UuidOf<I>::value, reinterpret_cast<void**>(out));
    p->Release();
    return hr;
}

// ---- nodes ---------------------------------------------------------------------------------------

// An element copied out of a document (with the namespaces it uses), as IXMLDOMNode.
HRESULT MakeNode(xmlNode* element, IXMLDOMNode** out);
// The element a node stands for, copied into doc below parent. Nodes of other implementations
// are read through their xml text, parsed as safely as any document text.
Status ImportNode(IXMLDOMNode* node, xmlNode* parent, const XmlLimits& limits, xmlNode** copy);

// ---- collections ---------------------------------------------------------------------------------

// The automation collection of the library's _Collection: items by 1-based position or by key
// (keys compare without regard to case), Add with before/after, Count and Remove. A snapshot:
// changing it does not change the document it came from.
class CXMLCollection : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<_Collection, &IID__Collection, &LIBID_OrvFdt2, 3, 0> {
public:
    BEGIN_COM_MAP(CXMLCollection)
    COM_INTERFACE_ENTRY(_Collection)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static HRESULT Create(_Collection** out, CXMLCollection** self = nullptr);
    void Append(const VARIANT& item, std::string key = {});

    STDMETHODIMP Item(VARIANT* Index, VARIANT* pvarRet) override;
    STDMETHODIMP Add(VARIANT* Item, VARIANT* Key, VARIANT* Before, VARIANT* After) override;
    STDMETHODIMP Count(LONG* pi4) override;
    STDMETHODIMP Remove(VARIANT* Index) override;
    STDMETHODIMP _NewEnum(IUnknown** ppunk) override;

private:
    struct Entry {
        CComVariant item;
        std::string key;
    };
    // The position (0-based) an index names, or -1.
    long Find(const VARIANT* index);
    // The position of the last item with this key, or -1.
    long FindKey(const std::string& key);
    void Insert(size_t at, Entry e);

    std::vector<Entry> m_items;
    // Keys (folded to lower case) to positions; rebuilt after an insertion before the end or a
    // removal moved positions.
    std::unordered_map<std::string, size_t> m_byKey;
    bool m_keysMoved = false;
};

}  // namespace OrvFDT::xml
