#include "framework/po/dtmposcrollview.h"

#include "framework/document/fdtxmtrdoc.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOScrollView, CScrollView)

BEGIN_MESSAGE_MAP(DTMPOScrollView, CScrollView)
END_MESSAGE_MAP()

DTMPOScrollView::~DTMPOScrollView() = default;

FDTAppInfo* DTMPOScrollView::_GetAppInfo() const { return OrvFDT::GetAppInfo(m_pXmtrDoc); }

CString DTMPOScrollView::FormatFloat(const CString& text, int) { return text; }

}  // namespace OrvFDT
