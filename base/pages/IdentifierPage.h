// Ready-made identification pages for device modules that have none of their own.
//
//   CIdentifierPage      (dialog 253) tag name, tag number, location and device name, read as
//                        the device's raw bytes; the tag number cannot be edited under
//                        FOUNDATION Fieldbus H1, where the fieldbus assigns it
//   CHartIdentifierPage  (dialog 275) the HART tag, descriptor, date and message
//
// Both show the document's five identification texts beside the values. Each failed read or
// write of a value is shown through the framework's error display and the page goes on with
// the next one; an entry that fails its check writes nothing.
#pragma once

#include <array>

#include "framework/po/dtmpopropertypage.h"

class CIdentifierPage : public OrvFDT::DTMPOPropertyPage {
public:
    explicit CIdentifierPage(OrvFDT::FDTXmtrDoc* doc);
    ~CIdentifierPage() override;

    void SetValues() override;
    void UpdateDocument() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    // The device's values of the page, in the order they are read and written.
    struct DeviceText {
        const char* name;
        CString* text;
    };
    std::array<DeviceText, 4> DeviceTexts();

    CString m_strTagName;
    CString m_strTagNumber;
    CString m_strLocation;
    CString m_strDeviceName;
    CString m_strText2;
    CString m_strText1;
    CString m_strText3;
    CString m_strText4;
    CString m_strText5;
};

class CHartIdentifierPage : public OrvFDT::DTMPOPropertyPage {
public:
    explicit CHartIdentifierPage(OrvFDT::FDTXmtrDoc* doc);
    ~CHartIdentifierPage() override;

    void SetValues() override;
    void UpdateDocument() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_strTagName;
    CString m_strTagNumber;
    CString m_strDate;
    CString m_strMessage;
    CString m_strText3;
    CString m_strText4;
    CString m_strText5;
    CString m_strText2;
    CString m_strDateLabel;
};
