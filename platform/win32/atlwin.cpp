/*
 * Keeps the process-wide table from window handles to the message maps that serve them, registers
 * window classes and looks up dialog templates. The window and dialog procedures of the header's
 * templates find their object through this table. It holds plain pointers and owns nothing, so an
 * entry has to go before its object does.
 */
#include "platform/win32/atlwin.h"

#include <cstdio>
#include <unordered_map>

#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"

namespace {

std::unordered_map<HWND, CMessageMap*>& Bindings()
{
    // Allocated once and not freed, so windows destroyed during static destruction still find the
    // table.
    static auto* b = new std::unordered_map<HWND, CMessageMap*>();
    return *b;
}

}  // namespace

ATOM CWndClassInfo::Register(WNDPROC proc)
{
    if (m_atom)
        return m_atom;
    // The object's address makes the generated name distinct; m_szAutoName keeps it after the
    // local buffer is gone.
    if (!m_lpszClassName) {
        char name[40];
        std::snprintf(name, sizeof name, "ATL:%p", static_cast<void*>(this));
        m_szAutoName = name;
    }
    WNDCLASS wc{};
    wc.style = m_style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = Name();
    m_atom = RegisterClass(&wc);
    // If both calls fail, m_atom stays zero and the next call tries again.
    if (!m_atom) {
        WNDCLASS existing{};
        m_atom = static_cast<ATOM>(GetClassInfo(nullptr, Name(), &existing));  // registered once per process
    }
    return m_atom;
}

namespace orvplat::atl {

void Bind(HWND hwnd, CMessageMap* impl) { Bindings()[hwnd] = impl; }

CMessageMap* Bound(HWND hwnd)
{
    auto it = Bindings().find(hwnd);
    return it == Bindings().end() ? nullptr : it->second;
}

void Unbind(HWND hwnd) { Bindings().erase(hwnd); }

const DialogTemplate* FindDialog(UINT id, HINSTANCE& holder)
{
    const DialogTemplate* t = FindDialogTemplateInChain(MAKEINTRESOURCE(id), &holder);
    if (!t)
        LogFormat("dialog template %u not found in the resource chain", id);
    return t;
}

}  // namespace orvplat::atl
