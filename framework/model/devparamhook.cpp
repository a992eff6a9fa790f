/*
 * Stores the device's callbacks and forwards calls to them. Registering again replaces the earlier
 * function, and registering null brings back the default answer true. The counters go up on each
 * registration, so they count calls, not distinct callbacks.
 */
#include "framework/model/devparamhook.h"

namespace OrvFDT {

void DevParamHook::OnCheckParamInUse(CheckParamInUseFn fn)
{
    m_checkParamInUse = fn;
    ++m_checkRegistrations;
}

void DevParamHook::OnUploadSpecialParam(UploadSpecialParamFn fn)
{
    m_uploadSpecialParam = fn;
    ++m_uploadRegistrations;
}

bool DevParamHook::CallCheckParamInUse(DevCmdSet* cmdset, DevCmd* cmd) const
{
    return m_checkParamInUse ? m_checkParamInUse(cmdset, cmd) : true;
}

bool DevParamHook::CallUploadSpecialParam(DevCmdSet* cmdset, DevParam* param, BYTE* request, int requestLength,
                                          BYTE* reply, int replyLength) const
{
    return m_uploadSpecialParam ? m_uploadSpecialParam(cmdset, param, request, requestLength, reply, replyLength)
                                : true;
}

}  // namespace OrvFDT
