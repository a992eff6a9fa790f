// The device's callbacks into the command set: plain functions registered once.
#pragma once

#include "platform/win32/types.h"

namespace OrvFDT {

class DevCmd;
class DevCmdSet;
class DevParam;

class DevParamHook {
public:
    // Whether a command (with its index) is in use for this device.
    using CheckParamInUseFn = bool (*)(DevCmdSet* cmdset, DevCmd* cmd);
    // Decodes a special parameter from (request, request length, reply, reply length).
    using UploadSpecialParamFn = bool (*)(DevCmdSet* cmdset, DevParam* param, BYTE* request, int requestLength,
                                          BYTE* reply, int replyLength);

    virtual ~DevParamHook() = default;

    void OnCheckParamInUse(CheckParamInUseFn fn);
    void OnUploadSpecialParam(UploadSpecialParamFn fn);

    CheckParamInUseFn GetCheckParamInUse() const { return m_checkParamInUse; }
    UploadSpecialParamFn GetUploadSpecialParam() const { return m_uploadSpecialParam; }
    int CheckParamInUseRegistrations() const { return m_checkRegistrations; }
    int UploadSpecialParamRegistrations() const { return m_uploadRegistrations; }

    // The device's answer; without a registered callback a command is in use and a
    // special parameter is left as it is (true).
    bool CallCheckParamInUse(DevCmdSet* cmdset, DevCmd* cmd) const;
    bool CallUploadSpecialParam(DevCmdSet* cmdset, DevParam* param, BYTE* request, int requestLength, BYTE* reply,
                                int replyLength) const;

private:
    CheckParamInUseFn m_checkParamInUse = nullptr;
    UploadSpecialParamFn m_uploadSpecialParam = nullptr;
    int m_checkRegistrations = 0;
    int m_uploadRegistrations = 0;
};

}  // namespace OrvFDT
