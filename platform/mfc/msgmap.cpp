/*
 * Routes a message by walking a class's map and then its bases' maps, and runs the thunk of the
 * first matching entry. OnCmdMsg starts at the most derived map through the virtual GetMessageMap;
 * CCmdTarget's empty map ends the chain.
 */
#include "platform/mfc/msgmap.h"

#include "platform/mfc/messagebox.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*)
{
    // MAKEWPARAM keeps 16 bits of each value, while id and code stay whole.
    const orvplat::msgmap::Call call{WM_COMMAND, MAKEWPARAM(nID, nCode), 0, nID, static_cast<UINT>(nCode), nullptr};
    LRESULT result = 0;
    return orvplat::msgmap::Dispatch(this, GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID, call, result);
}

void CCmdTarget::BeginWaitCursor() { orvplat::DoWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { orvplat::DoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { orvplat::DoWaitCursor(0); }

namespace orvplat::msgmap {

const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            // The id range is inclusive at both ends. Derived tables come first, so their entries
            // hide equal ones in a base.
            if (e->nMessage == message && e->nCode == code && e->nID <= id && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL Dispatch(CCmdTarget* target, const AFX_MSGMAP* map, UINT message, UINT code, UINT id, const Call& call,
              LRESULT& result)
{
    const AFX_MSGMAP_ENTRY* e = FindEntry(map, message, code, id);
    if (!e)
        return FALSE;
    // A thunk that answers FALSE has run, yet the message is reported as unhandled.
    return e->pfn(target, call, result);
}

}  // namespace orvplat::msgmap
