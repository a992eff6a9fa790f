// The tests' presentation object of the library's wizards, on the transmitter's document, until
// the device's tree offers them: 1 "Maintenance" (group) with the tree items 2 "Write
// Protection", 3 "Device Reset", 4 "Self Test", 5 "Return from Fixed Output" and 6 "Reset
// Configuration Changed Flag"; 20 "Output and Calibration" (group) with 21 "Loop Test", 22
// "Digital Output Test", 23 "Three Measurements Test", 24 "mA Calibration" and 25 "Loop Current
// Trim"; 40 "HART Operations" (group) with 41 "Rezero", 42 "HART Loop Test" and 43 "HART mA
// Loop Test"; 50 "Identification" (group) with the library's identification pages as the item
// pages 51 "Identifier" and 52 "HART Identifier". Selecting a tree item starts its wizard.
#pragma once

#include "OrvTestPO.h"
#include "dtm/core/CQLM730Doc.h"
#include "testpo.h"

class TestWizardPO : public OrvFDT::DTMPOImpl<TestWizardPO, &CLSID_TestWizardPO, TestDLLList,
                                               OrvFDT::DTMPOStyleGuideDlg, CQLM730Doc> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return TestUpdateRegistry(101, CLSID_TestWizardPO, "OrvTestPO.TestWizardPO.1", "OrvTestPO.TestWizardPO",
                                  bRegister);
    }

    bool OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag) override;
    bool OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges) override;
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults) override;
    bool OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items) override;
    void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) override;
    int OnDTMPOBuildTree(bool first, bool second, bool third) override;
    int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) override;
    bool OnDTMPOCreateView(int id) override;
    void OnDTMPORequest(int code, OrvFDT::RequestRecord* record) override;
};
