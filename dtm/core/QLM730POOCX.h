// The presentation object of "Main Operation": the framework's presentation object on its main
// frame dialog with the transmitter's document, the module's resource-library list and the
// control window of dialog 1000. It fills the device-specific slots the framework calls back:
// the header, the tree groups and status items, the navigation tree (QLM730Tree.cpp), the page
// and view factories (QLM730Factories.cpp), the requests, and the trend channels it registers
// with the business object.
#pragma once

#include "dtm/core/CQLM730Doc.h"
#include "dtm/core/DLLList.h"
#include "dtm/core/QLM730Module.h"
#include "framework/po/dtmpoimpl.h"
#include "framework/po/dtmpostyleguidedlg.h"

class CX730DeviceEgu;

class QLM730POOCX : public OrvFDT::DTMPOImpl<QLM730POOCX, &CLSID_QLM730POOCX, DLLList, OrvFDT::DTMPOStyleGuideDlg,
                                              CQLM730Doc> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return QLM730UpdateRegistry(104, CLSID_QLM730POOCX, "Orvfdtqlm730_3l.QLM730POOCX.1",
                                    "Orvfdtqlm730_3l.QLM730POOCX", bRegister);
    }

    // ---- the framework's slots
    void OnTrendParameterHandling() override;
    bool OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag) override;
    bool OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges) override;
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults) override;
    bool OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items) override;
    void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) override;
    int OnDTMPOBuildTree(bool first, bool second, bool third) override;
    int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) override;
    bool OnDTMPOCreateView(int id) override;
    void OnDTMPORequest(int code, OrvFDT::RequestRecord* record) override;

    // ---- callbacks of the pages (QLM730Callbacks.cpp, the first in QLM730POOCX.cpp): each
    // finds its target by the item of the page in the group the tree shows and does nothing
    // while that page does not exist
    // The input page follows a new sensor type and measuring task (codes as full 32-bit values).
    void OnSensorTypeChanged(int sensorCode);
    void OnMeasuringTaskChanged(int taskCode);
    // The input page's unit list, after a new input unit or range, reaches the output page.
    void OnInputUnitChanged(CX730DeviceEgu* units);
    // New sensor limits: the sensor page of the sensor code, then the input page, then the
    // output page.
    void OnSensorLimitsChanged(float upperLimit, float lowerLimit);
    // A displacer value the output page shows in auto-range mode (0 length, 1 lower range
    // point, 2 measuring length).
    void OnDisplacerValueChanged(float value, int which);
    // The displacer's range forces set the output page's range values in auto-range mode.
    void OnDisplacerForcesChanged(float upperForce, float lowerForce);
    // The output scaling reaches the range limit page (an empty unit text: the unit stayed).
    void OnOutputScalingChanged(CString unitText, float valueAt100, float valueAt0);
    // The identification texts of the document changed (factory basic configuration, a new
    // serial number): the identifier page shows them while its window exists.
    void OnIdentificationChanged();

    // The sensor and displacer item pages of one group (9 and 10 after item 8, or 172 and 173
    // after item 171 in the factory group): the sensor page is always made anew, since its
    // class follows the sensor code.
    void InsertSensorItems(bool factoryTree, HTREEITEM parent);

    CQLM730Doc& Document() { return m_XmtrDoc; }

    // The item of an item page in the group the tree shows: n in the parameterization group,
    // its twin in the factory group (2 -> 174, 3 -> 175, ..., 9 -> 172, 10 -> 173, 13 -> 182).
    static int ItemOfPage(int n, bool factoryTree);
};
