/*
 * Holds one loaded device description and answers lookups from it, by name, position or code.
 * Loading builds a complete description first and installs it only on success, so a failed load
 * leaves the previous one in use. Until one is installed, lookups return null, zero or empty text.
 * Block modes are converted between bits and text with the description's names, and upload
 * requests wait in a first-in, first-out queue that works without a description.
 */
#include "framework/model/devcmdset.h"

#include <cctype>

#include "framework/comm/devcomm.h"
#include "framework/model/devdescriptionloader.h"

namespace OrvFDT {

DevCmdSet::DevCmdSet() = default;
DevCmdSet::~DevCmdSet() = default;

// Created on first use and then reused; it is built with a reference to this set.
DevComm& DevCmdSet::Comm()
{
    if (!m_comm)
        m_comm = std::make_unique<DevComm>(*this);
    return *m_comm;
}

bool DevCmdSet::ClassCommandInUse(DevCmd&, bool) { return false; }

bool DevCmdSet::LoadDescription(const char* path, CString* error)
{
    CString why;
    std::unique_ptr<DevDescription> desc = DevDescriptionLoader::LoadFile(path, why);
    if (!desc) {
        if (error)
            *error = why;
        return false;
    }
    Install(std::move(desc));
    return true;
}

bool DevCmdSet::LoadDescriptionText(std::string_view xml, const char* fileName, CString* error)
{
    CString why;
    std::unique_ptr<DevDescription> desc = DevDescriptionLoader::LoadText(xml, fileName, why);
    if (!desc) {
        if (error)
            *error = why;
        return false;
    }
    Install(std::move(desc));
    return true;
}

// Replaces the whole description, which destroys the old one with the parameters and commands it
// owns, so pointers obtained from earlier lookups must not be used afterwards.
void DevCmdSet::Install(std::unique_ptr<DevDescription> desc)
{
    m_desc = std::move(desc);
    // Each parameter gets a pointer back to this set, so the set must stay at the same address
    // while they are in use.
    for (const std::unique_ptr<DevParam>& p : m_desc->params)
        p->m_set = this;
    m_busCategory = m_desc->busCategory;
    m_version = m_desc->version;
    // Must come after m_desc is set, because GetParameter searches it. If POLL_ADDR is missing or
    // its value is not VT_UI1, the polling address keeps its earlier value.
    if (DevParam* poll = GetParameter("POLL_ADDR"); poll && poll->variantvalue().vt == VT_UI1)
        m_pollingAddress = poll->variantvalue().bVal;
}

DevParam* DevCmdSet::GetParameter(const char* name) const
{
    if (!m_desc || !name)
        return nullptr;
    auto it = m_desc->paramsByName.find(name);
    return it == m_desc->paramsByName.end() ? nullptr : it->second;
}

int DevCmdSet::GetParameterCount() const
{
    return m_desc ? static_cast<int>(m_desc->params.size()) : 0;
}

DevParam* DevCmdSet::GetParameterAt(int index) const
{
    // The count is 0 without a description, so this test also protects the use of m_desc below.
    if (index < 0 || index >= GetParameterCount())
        return nullptr;
    return m_desc->params[static_cast<size_t>(index)].get();
}

DevCmd* DevCmdSet::GetCommand(const char* name) const
{
    if (!m_desc || !name)
        return nullptr;
    auto it = m_desc->commandsByName.find(name);
    return it == m_desc->commandsByName.end() ? nullptr : it->second;
}

int DevCmdSet::GetCommandCount() const
{
    return m_desc ? static_cast<int>(m_desc->commands.size()) : 0;
}

DevCmd* DevCmdSet::GetCommandAt(int index) const
{
    if (index < 0 || index >= GetCommandCount())
        return nullptr;
    return m_desc->commands[static_cast<size_t>(index)].get();
}

const DevDeviceCommand* DevCmdSet::GetDeviceCommand(eDeviceCommand code) const
{
    if (!m_desc)
        return nullptr;
    for (const DevDeviceCommand& dc : m_desc->deviceCommands)
        if (dc.code == code)
            return &dc;
    return nullptr;
}

const DevBlock* DevCmdSet::GetBlock(int index) const
{
    if (!m_desc)
        return nullptr;
    for (const DevBlock& b : m_desc->blocks)
        if (b.index == index)
            return &b;
    return nullptr;
}

const DevResponseCode* DevCmdSet::FindResponseCode(const DevCmd* cmd, int value) const
{
    // The command's own codes are searched first and hide a description code of the same value; a
    // null command goes straight to the description's codes.
    if (cmd)
        if (const DevResponseCode* own = cmd->FindResponseCode(value))
            return own;
    if (!m_desc)
        return nullptr;
    for (const DevResponseCode& rc : m_desc->responseCodes)
        if (rc.value == value)
            return &rc;
    return nullptr;
}

int DevCmdSet::GetProtocolParamLength(eProtocolParamLength which) const
{
    const int i = static_cast<int>(which);
    // The limit 6 has to agree with the size of protocolLengths.
    if (!m_desc || i < 0 || i >= 6)
        return 0;
    return m_desc->protocolLengths[i];
}

CString DevCmdSet::FormatModes(DWORD bits) const
{
    CString out;
    if (!m_desc)
        return out;
    for (const DevModeName& m : m_desc->modes)
        if (bits & m.mask) {
            if (!out.IsEmpty())
                out += m_desc->modeSeparator;
            out += m.name;
        }
    return out;
}

// Collects runs of letters, digits and underscores as mode names and treats every other character
// as a separator. Null or blank text therefore succeeds with bits 0, and an unknown word fails
// without changing bits.
bool DevCmdSet::ParseModes(const char* text, DWORD& bits, CString* why) const
{
    if (!m_desc || m_desc->modes.empty()) {
        if (why)
            *why = "the description names no block modes";
        return false;
    }
    DWORD result = 0;
    const std::string_view s = text ? text : "";
    for (size_t i = 0; i < s.size();) {
        if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_'))
            ++end;
        const CString word(s.substr(i, end - i));
        const DevModeName* found = nullptr;
        // The search runs on after a match, so the last of several modes with the same name wins.
        for (const DevModeName& m : m_desc->modes)
            if (m.name.CompareNoCase(word) == 0)
                found = &m;
        if (!found) {
            if (why)
                why->Format("\"%s\" is not a block mode", word.GetString());
            return false;
        }
        result |= found->mask;
        i = end;
    }
    bits = result;
    return true;
}

bool DevCmdSet::UploadParameterList(const CStringList* names, DevCommRequestInfo* request, bool flag,
                                    DevCommRequestResult* result)
{
    // Takes ownership of request before anything can fail, so it is deleted even when names is
    // null, and the caller must not delete it.
    std::unique_ptr<DevCommRequestInfo> owned(request);
    if (!names)
        return false;
    DevUploadRequest r;
    for (POSITION pos = names->GetHeadPosition(); pos;)
        r.names.push_back(names->GetNext(pos));
    r.request = std::move(owned);
    r.flag = flag;
    // Only the pointer is queued, so the result object has to outlive the request's processing.
    r.result = result;
    m_uploads.push_back(std::move(r));
    return true;
}

// Hands over the oldest request together with its ownership; out is left untouched when the queue
// is empty.
bool DevCmdSet::TakeUploadRequest(DevUploadRequest& out)
{
    if (m_uploads.empty())
        return false;
    out = std::move(m_uploads.front());
    m_uploads.pop_front();
    return true;
}

}  // namespace OrvFDT
