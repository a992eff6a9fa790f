// A parameter document of n exported variables, round trip through the framework's XML manager
// (build it, write it with validation, read it back with validation, read every variable) beside
// raw libxml2 doing the same work on the same content (build the tree, validate, serialise, parse,
// validate, read the same attributes). Both validate with the same compiled schema; the manager
// compiles its schemas once per process, so that happens before the first timed round trip on
// both sides. ratio_<n>: CPU time of the framework's round trip over raw libxml2's.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <ctime>
#include <string>
#include <vector>

#include "OrvFdt2.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/oleauto.h"

namespace {

// The raw side declares this as the default namespace on its root, and Add hands it down from
// parent to child, so the elements it builds match the ones the schema describes.
constexpr const char* kNs = "urn:orvfdt:fdt:dtm-parameter:1";

// CPU time of the calling thread alone, so waiting and the work of other threads do not count.
// Only the difference of two calls has a meaning.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Variable {
    std::string name, descr, value, unit, min, max, status;
};

// Builds the texts from the index alone, so two runs with the same n get the same document. For i
// = 98 the value is "1.25" (98 % 97 = 1), min is "-98.5" and max is "9800.5"; for i = 0 max is
// "000.5".
std::vector<Variable> Content(int n)
{
    std::vector<Variable> out;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        out.push_back({"PARAM" + k, "Parameter number " + k + " of the transmitter", std::to_string(i % 97) + ".25",
                       "mA", "-" + k + ".5", k + "00.5", "uploaded"});
    }
    return out;
}

// What the framework side is handed: the same texts as BSTRs and VARIANTs, made before timing.
struct BstrVariable {
    CComBSTR name, descr, value, unit, min, max, status;
    CComVariant typedValue, typedMin, typedMax;
};

std::vector<BstrVariable> AsBstr(const std::vector<Variable>& vars)
{
    std::vector<BstrVariable> out;
    for (const Variable& v : vars) {
        BstrVariable b;
        b.name = CComBSTR(v.name.c_str());
        b.descr = CComBSTR(v.descr.c_str());
        b.value = CComBSTR(v.value.c_str());
        b.unit = CComBSTR(v.unit.c_str());
        b.min = CComBSTR(v.min.c_str());
        b.max = CComBSTR(v.max.c_str());
        b.status = CComBSTR(v.status.c_str());
        // The variants are made from the same strings as value, min and max. That is why the raw
        // side can write v.value, v.min and v.max again as typedValue, typedMin and typedMax and
        // still get the same text.
        b.typedValue = CComVariant(b.value);
        b.typedMin = CComVariant(b.min);
        b.typedMax = CComVariant(b.max);
        out.push_back(std::move(b));
    }
    return out;
}

// ---- the framework ----------------------------------------------------------------------------

// Answers the number of variables read back, or -1; *text gets the written document.
int FrameworkRoundTrip(IXMLManager* manager, const std::vector<BstrVariable>& vars, std::string* text = nullptr)
{
    CComPtr<IXMLDtmParameter> out;
    if (FAILED(manager->newXMLDtmParameter(&out)))
        return -1;
    // These constants appear a second time in RawRoundTrip, as the attributes of DtmInit. Change
    // both together, or the text comparison before the timed loop stops the benchmark.
    CComBSTR tag("LT-101"), device("0001234"), dataset("edited"), storage("notSaved");
    if (FAILED(out->SetInit(tag, device, 3, dataset, storage, nullptr)))
        return -1;
    // The fixed arguments have their counterpart in the raw loop: the two -1 are valueIndex and
    // unitIndex there, and the two VARIANT_TRUE are readable="true" and writable="true".
    for (const BstrVariable& v : vars)
        if (FAILED(out->SetExportedVariable(v.name, v.descr, v.value, v.typedValue, -1, DataReal, v.unit, -1, v.min,
                                            v.typedMin, v.max, v.typedMax, VARIANT_TRUE, VARIANT_TRUE, v.status)))
            return -1;
    CComBSTR xml;
    if (FAILED(CComQIPtr<IXMLInfo>(out)->GetXML(&xml)))
        return -1;
    if (text)
        *text = orvplat::Utf8FromBstr(xml);

    // A second, empty document object does the reading, so what is counted below comes from the
    // text in xml and not from what out still holds.
    CComPtr<IXMLDtmParameter> in;
    // LoadXML reports in two ways, the HRESULT and this flag, and a document counts as loaded only
    // if both are good. Starting at VARIANT_FALSE makes a flag that was never set a failure.
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(manager->newXMLDtmParameter(&in)) || FAILED(CComQIPtr<IXMLInfo>(in)->LoadXML(xml, &ok)) || !ok)
        return -1;
    CComBSTR rtag, rdevice;
    LONG address = 0, count = 0;
    if (FAILED(in->GetInit(&rtag, &rdevice, &address, &count)))
        return -1;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR name, descr, value, unit, min, max, status;
        if (FAILED(in->GetExportedVariable(i, &name, &descr, &value, &unit, &min, &max, &status)))
            return -1;
        // Keeps the compiler from dropping the reads as unused work.
        benchmark::DoNotOptimize(name.m_str);
    }
    return static_cast<int>(count);
}

// ---- raw libxml2 -------------------------------------------------------------------------------

xmlNode* Add(xmlNode* parent, const char* name) { return xmlNewChild(parent, parent->ns, BAD_CAST name, nullptr); }
// Appends the attribute after the ones already on the element. The order of the calls in
// RawRoundTrip is therefore the order in the written text, which has to equal the framework's.
void Set(xmlNode* e, const char* name, const std::string& value) { xmlNewProp(e, BAD_CAST name, BAD_CAST value.c_str()); }

// The compiled schema is shared by all calls, while each document gets a validation context of its
// own. xmlSchemaValidateDoc answers 0 for a valid document, a positive code for an invalid one and
// -1 for an internal error, so anything but 0 counts as not valid.
bool Valid(xmlSchemaPtr schema, xmlDoc* doc)
{
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    return rc == 0;
}

// xmlGetNoNsProp hands out an allocated copy, which has to be freed here once the string is made.
// A missing attribute gives an empty string.
std::string Attribute(xmlNode* e, const char* name)
{
    xmlChar* v = xmlGetNoNsProp(e, BAD_CAST name);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Answers the number of variables read back, or -1 if either validation or the parse fails, the
// same convention as FrameworkRoundTrip. The schema stays the caller's.
int RawRoundTrip(xmlSchemaPtr schema, const std::vector<Variable>& vars, std::string* text = nullptr)
{
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST "FDT", nullptr);
    xmlDocSetRootElement(doc, root);
    // The root needs its namespace before the first Add, because Add copies parent->ns. Set later,
    // the children would be in no namespace and the tree in memory would not validate.
    xmlSetNs(root, xmlNewNs(root, BAD_CAST kNs, nullptr));
    xmlNode* body = Add(root, "DtmParameter");
    xmlNode* init = Add(body, "DtmInit");
    Set(init, "tag", "LT-101");
    Set(init, "deviceId", "0001234");
    Set(init, "slaveAddress", "3");
    Set(init, "datasetState", "edited");
    Set(init, "storageState", "notSaved");
    xmlNode* list = Add(body, "ExportedVariables");
    for (const Variable& v : vars) {
        xmlNode* e = Add(list, "ExportedVariable");
        Set(e, "name", v.name);
        Set(e, "descr", v.descr);
        Set(e, "value", v.value);
        Set(e, "valueIndex", "-1");
        Set(e, "dataType", "DataReal");
        Set(e, "unit", v.unit);
        Set(e, "unitIndex", "-1");
        Set(e, "min", v.min);
        Set(e, "max", v.max);
        Set(e, "readable", "true");
        Set(e, "writable", "true");
        Set(e, "status", v.status);
        Set(e, "typedValue", v.value);
        Set(e, "typedMin", v.min);
        Set(e, "typedMax", v.max);
    }
    // The result is only kept here and acted on after the parse, so that a failure leaves through
    // the one path below, where the documents and the buffer have been released.
    const bool valid = Valid(schema, doc);
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing the save context flushes what it still holds into buf, so it has to come before the
    // first look at the buffer.
    xmlSaveClose(save);
    xmlFreeDoc(doc);
    if (text)
        text->assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));

    // XML_SAVE_FORMAT indented the text. XML_PARSE_NOBLANKS drops that white space again, so it
    // does not come back as text nodes.
    xmlDoc* back = xmlReadMemory(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf), nullptr,
                                 nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    // The parsed tree keeps no pointer into the buffer, so the buffer can go before the tree is
    // used.
    xmlBufferFree(buf);
    if (!valid || !back || !Valid(schema, back)) {
        // back may be null here, which xmlFreeDoc accepts.
        xmlFreeDoc(back);
        return -1;
    }
    int count = 0;
    // Walks three levels down: the root's children, their children (DtmInit and
    // ExportedVariables), and below anything but DtmInit the variables, which are counted one by
    // one. The document has just passed validation, so there is a root.
    xmlNode* r = xmlDocGetRootElement(back);
    for (xmlNode* b = r->children; b; b = b->next)
        for (xmlNode* s = b->children; s; s = s->next) {
            if (s->type != XML_ELEMENT_NODE)
                continue;
            if (xmlStrEqual(s->name, BAD_CAST "DtmInit")) {
                benchmark::DoNotOptimize(Attribute(s, "tag"));
                benchmark::DoNotOptimize(Attribute(s, "deviceId"));
                benchmark::DoNotOptimize(Attribute(s, "slaveAddress"));
                continue;
            }
            for (xmlNode* e = s->children; e; e = e->next) {
                if (e->type != XML_ELEMENT_NODE)
                    continue;
                ++count;
                // The same seven texts that GetExportedVariable returns on the framework side, so
                // both sides read equally much per variable.
                for (const char* a : {"name", "descr", "value", "unit", "min", "max", "status"})
                    benchmark::DoNotOptimize(Attribute(e, a));
            }
        }
    xmlFreeDoc(back);
    return count;
}

// The schema raw libxml2 validates with: the manager's own file.
xmlSchemaPtr CompileSchema(const std::string& folder)
{
    const std::string path = folder + "/dtm-parameter.xsd";
    // The parser context is needed only while the schema is compiled. The result outlives it and
    // belongs to the caller, who frees it with xmlSchemaFree; null means that it could not be
    // opened or compiled.
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr schema = pc ? xmlSchemaParse(pc) : nullptr;
    if (pc)
        xmlSchemaFreeParserCtxt(pc);
    return schema;
}

void BM_ParameterDocumentRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    OrvFDT::XMLManagerOptions options;
    options.validateOutput = true;
    CComPtr<IXMLManager> manager;
    if (FAILED(OrvFDT::CreateXMLManager(options, &manager))) {
        state.SkipWithError("no XML manager");
        return;
    }
    xmlSchemaPtr schema = CompileSchema(OrvFDT::XMLSchemaFolder(manager).GetString());
    if (!schema) {
        state.SkipWithError("the parameter schema does not compile");
        return;
    }
    // Both forms of the input are made once, outside the timed loop, so converting the strings is
    // charged to neither side.
    const std::vector<Variable> vars = Content(n);
    const std::vector<BstrVariable> bvars = AsBstr(vars);
    // The same work on the same content: both write the same text and read n variables back.
    std::string framework, raw;
    if (FrameworkRoundTrip(manager, bvars, &framework) != n || RawRoundTrip(schema, vars, &raw) != n ||
        framework != raw) {
        state.SkipWithError("the framework and raw libxml2 do not write the same document");
        xmlSchemaFree(schema);
        return;
    }

    double frameworkCpu = 0, rawCpu = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(RawRoundTrip(schema, vars));
        // One reading ends the raw side and starts the framework side, so every round times both
        // on the same thread, back to back.
        double t1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(FrameworkRoundTrip(manager, bvars));
        double t2 = ThreadCpuSeconds();
        rawCpu += t1 - t0;
        frameworkCpu += t2 - t1;
    }
    xmlSchemaFree(schema);
    const double rounds = static_cast<double>(state.iterations());
    // Seconds over all rounds become microseconds per round: 0.5 s over 1000 rounds is 500.
    state.counters["framework_us"] = frameworkCpu / rounds * 1e6;
    state.counters["raw_us"] = rawCpu / rounds * 1e6;
    // With n = 200 the counter is called ratio_200. 30 ms for the framework against 20 ms for the
    // raw side gives 1.5; if the clock saw no raw time at all, the answer is 0 instead of a
    // division by zero.
    state.counters["ratio_" + std::to_string(n)] = rawCpu > 0 ? frameworkCpu / rawCpu : 0;
}
BENCHMARK(BM_ParameterDocumentRoundTrip)->Arg(200)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
