/*
 * Keeps a parameter's actual, storage, device and default values, each converted by the
 * parameter's rule before it is stored. A value the rule refuses makes the setter return false and
 * leaves the old one in place. Edits go to the actual value first, and setasactualvalue or
 * setasdefaultvalue then copies it on. The descriptor gathers types, flags and limits into one
 * plain structure for callers.
 */
#include "framework/model/devparam.h"

#include "framework/model/devcmd.h"
#include "platform/win32/text.h"

namespace OrvFDT {

namespace {

// Converts into a local, so target changes only on success; a read-only parameter is refused
// before its rule is asked.
bool Take(const DevParam& p, const VARIANT& value, CComVariant& target)
{
    CComVariant converted;
    CString why;
    if (p.isreadonly() || !p.rule().Convert(value, converted, why))
        return false;
    target = std::move(converted);
    return true;
}

}  // namespace

bool DevParam::variantvalue(const VARIANT& value, const char* statusText)
{
    if (!Take(*this, value, m_actual))
        return false;
    // Reached only once the value is accepted, so a refusal keeps the former text too; null clears
    // it.
    m_statusText = statusText ? statusText : "";
    return true;
}

void DevParam::setasdefaultvalue()
{
    m_default = m_actual;
}

void DevParam::setasactualvalue()
{
    m_storage = m_actual;
    m_modified = false;
}

// Unlike variantvalue, this does not test isreadonly, so a read-only parameter can still take a
// value here.
bool DevParam::setdevicevalue(const VARIANT& value)
{
    CComVariant converted;
    CString why;
    if (!m_rule.Convert(value, converted, why))
        return false;
    m_device = std::move(converted);
    return true;
}

bool DevParam::setstoragevalue(const VARIANT& value)
{
    CComVariant converted;
    CString why;
    if (!m_rule.Convert(value, converted, why))
        return false;
    m_storage = std::move(converted);
    return true;
}

bool DevParam::setdefaultvalue(const VARIANT& value)
{
    CComVariant converted;
    CString why;
    if (!m_rule.Convert(value, converted, why))
        return false;
    m_default = std::move(converted);
    return true;
}

void DevParam::SetUnitStr(const CString& unit)
{
    m_unit = orvplat::TextFromBytes(unit.View());
}

bool DevParam::isreadable() const
{
    // A fieldbus parameter is judged by its device type alone; a read command plays no part.
    if (m_fieldbus)
        return m_deviceType != DataNOBYTE;
    return m_readCmd != nullptr;
}

bool DevParam::iswritable() const
{
    if (m_fieldbus)
        return m_fieldbusWritable && m_deviceType != DataNOBYTE;
    return m_writeCmd != nullptr;
}

DeviceParameterDescriptor DevParam::descriptor() const
{
    DeviceParameterDescriptor d = {};
    d.dataType = m_storageType;
    d.devicedatatype = m_deviceType;
    d.docuorder = m_order;
    d.revision = m_revision;
    d.updatecycle = m_updateCycle;
    auto b = [](bool v) { return v ? VARIANT_TRUE : VARIANT_FALSE; };
    d.ischannel = b(m_isChannel);
    d.isexportedvariable = b(m_isExported);
    d.isworkingvariable = b(m_isWorking);
    d.isaudittrailvariable = b(m_isAuditTrail);
    d.isonlinediagnosisvariable = b(m_isOnlineDiagnosis);
    d.istrendvariable = b(m_trend);
    d.isspecialparam = b(m_isSpecial);
    d.isreadableparam = b(isreadable());
    d.iswritableparam = b(iswritable());
    d.waitreply = m_readCmd ? m_readCmd->info().waitreply : VARIANT_TRUE;
    // A missing limit stays VT_EMPTY, which tells it apart from a limit of 0: with only an upper
    // limit of 100, upperLimit is VT_R8 100.0 and lowerLimit stays empty.
    VariantInit(&d.upperLimit);
    VariantInit(&d.lowerLimit);
    if (m_rule.hasUpper) {
        d.upperLimit.vt = VT_R8;
        d.upperLimit.dblVal = m_rule.upper;
    }
    if (m_rule.hasLower) {
        d.lowerLimit.vt = VT_R8;
        d.lowerLimit.dblVal = m_rule.lower;
    }
    return d;
}

// Null text is parsed as empty text; why may be null and is written only on failure.
bool DevParam::ParseValue(const char* text, CComVariant& out, CString* why) const
{
    CString reason;
    const bool ok = m_rule.Parse(m_valueKind, text ? text : "", out, reason);
    if (!ok && why)
        *why = reason;
    return ok;
}

CString DevParam::FormatValue(const VARIANT& value) const
{
    return m_rule.Format(m_valueKind, value);
}

bool DevParam::ConvertValue(const VARIANT& value, CComVariant& out, CString* why) const
{
    CString reason;
    const bool ok = m_rule.Convert(value, out, reason);
    if (!ok && why)
        *why = reason;
    return ok;
}

}  // namespace OrvFDT
