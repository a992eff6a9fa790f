// The page-to-page callbacks of the main presentation object: a page that changed something
// another page shows calls one of them, and the callback hands it on to the other page, found
// by the item of its page in the group the tree shows (the factory twin while the factory tree
// is open). A page that does not exist takes nothing.
#include "dtm/core/QLM730POOCX.h"
#include "dtm/pages/X730IdentityPage.h"
#include "dtm/pages/X730InputPage.h"
#include "dtm/pages/X730OutputPage.h"
#include "dtm/pages/X730RangeLimitPage.h"
#include "dtm/pages/X730SensorPage.h"
#include "platform/mfc/modulestate.h"

namespace {

// The page of item page n as the tree shows it, as its class, or null.
template <class Page>
Page* PageOf(QLM730POOCX& po, int n, bool factoryTree)
{
    return dynamic_cast<Page*>(po.OnGetPage(QLM730POOCX::ItemOfPage(n, factoryTree)));
}

constexpr int kIdentifierPage = 2;
constexpr int kInputPage = 3;
constexpr int kOutputPage = 5;
constexpr int kRangeLimitPage = 6;
constexpr int kSensorPage = 9;

}  // namespace

void QLM730POOCX::OnSensorLimitsChanged(float upperLimit, float lowerLimit)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const bool factory = OnGetFactoryOpen();
    // The sensor page of the sensor code takes the limits first; other codes have none.
    if (m_XmtrDoc.m_nSensorCode == 12) {
        if (CX730SASensorPage* page = PageOf<CX730SASensorPage>(*this, kSensorPage, factory))
            page->SetUpperSensorLimit(upperLimit, lowerLimit);
    } else if (m_XmtrDoc.m_nSensorCode == 18) {
        if (CX730SBSensorPage* page = PageOf<CX730SBSensorPage>(*this, kSensorPage, factory))
            page->SetUpperSensorLimit(upperLimit, lowerLimit);
    }
    if (CX730InputPage* page = PageOf<CX730InputPage>(*this, kInputPage, factory))
        page->SetSensorLimits(upperLimit, lowerLimit);
    if (CX730OutputPage* page = PageOf<CX730OutputPage>(*this, kOutputPage, factory))
        page->SetSensorLimits(upperLimit, lowerLimit);
}

void QLM730POOCX::OnDisplacerValueChanged(float value, int which)
{
    if (CX730OutputPage* page = PageOf<CX730OutputPage>(*this, kOutputPage, OnGetFactoryOpen()))
        page->SetDisplacerValueText(value, which);
}

void QLM730POOCX::OnDisplacerForcesChanged(float upperForce, float lowerForce)
{
    if (CX730OutputPage* page = PageOf<CX730OutputPage>(*this, kOutputPage, OnGetFactoryOpen()))
        page->SetRangeFromForces(upperForce, lowerForce);
}

void QLM730POOCX::OnOutputScalingChanged(CString unitText, float valueAt100, float valueAt0)
{
    if (CX730RangeLimitPage* page = PageOf<CX730RangeLimitPage>(*this, kRangeLimitPage, OnGetFactoryOpen()))
        page->SetOutputScaling(unitText, valueAt100, valueAt0);
}

void QLM730POOCX::OnSensorTypeChanged(int sensorCode)
{
    if (CX730InputPage* page = PageOf<CX730InputPage>(*this, kInputPage, OnGetFactoryOpen()))
        page->SetSensorType(sensorCode);
}

void QLM730POOCX::OnMeasuringTaskChanged(int taskCode)
{
    if (CX730InputPage* page = PageOf<CX730InputPage>(*this, kInputPage, OnGetFactoryOpen()))
        page->SetMeasuringTask(taskCode);
}

void QLM730POOCX::OnInputUnitChanged(CX730DeviceEgu* units)
{
    if (CX730OutputPage* page = PageOf<CX730OutputPage>(*this, kOutputPage, OnGetFactoryOpen()))
        page->ConvertRangeUnit(units);
}

void QLM730POOCX::OnIdentificationChanged()
{
    // The identifier page is the fieldbus or the HART one, as the tree was built for the bus;
    // it shows the texts only once its window exists.
    CX730IdentityPage* page = PageOf<CX730IdentityPage>(*this, kIdentifierPage, OnGetFactoryOpen());
    if (page && page->m_hWnd)
        page->ShowIdentification();
}
