/*
 * Answers questions about a command's layouts and response codes by linear search, and converts
 * between a command's name and its number and index. The name packs both into one hexadecimal
 * value with the index in the low byte.
 */
#include "framework/model/devcmd.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace OrvFDT {

DevCmd::DevCmd(int number, int index, bool hasIndex) : m_number(number), m_index(index), m_hasIndex(hasIndex)
{
    m_info.waitreply = VARIANT_TRUE;
}

CString DevCmd::name() const
{
    return DevCmdName(m_number, m_index);
}

const DevResponseCode* DevCmd::FindResponseCode(int value) const
{
    for (const DevResponseCode& rc : m_responseCodes)
        if (rc.value == value)
            return &rc;
    return nullptr;
}

bool DevCmd::Writes(const DevParam* param) const
{
    for (const DevCmdField& f : m_request)
        if ((f.kind == DevCmdField::Param || f.kind == DevCmdField::Trigger) && f.param == param)
            return true;
    return false;
}

bool DevCmd::Reads(const DevParam* param) const
{
    for (const DevCmdField& f : m_reply)
        if (f.kind == DevCmdField::Param && f.param == param)
            return true;
    return false;
}

CString DevCmdName(int number, int index)
{
    CString s;
    // The index must fit in 8 bits, or it runs into the number. There is no padding: number 0 with
    // index 5 gives "0x5".
    s.Format("0x%x", static_cast<unsigned>((number << 8) | index));
    return s;
}

bool ParseDevCmdName(const char* name, int& number, int& index)
{
    if (!name || name[0] != '0' || (name[1] != 'x' && name[1] != 'X'))
        return false;
    const char* p = name + 2;
    if (!*p)
        return false;
    for (const char* q = p; *q; ++q)
        if (!std::isxdigit(static_cast<unsigned char>(*q)))
            return false;
    // Leading zeros count as digits, so "0x00c5" is accepted and "0x000c5" is not.
    if (std::strlen(p) > 4)
        return false;
    // "0xc560" splits into 0xC5 and 0x60, but "0xc5" gives number 0 and index 0xC5.
    const unsigned long v = std::strtoul(p, nullptr, 16);
    number = static_cast<int>(v >> 8);
    index = static_cast<int>(v & 0xFF);
    return true;
}

}  // namespace OrvFDT
