// The XML resource file format (see resources.h): parsed with libxml2 with network access
// and document type declarations refused, checked element by element, every error with
// its file and line.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "platform/win32/controls.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources_internal.h"
#include "platform/win32/text.h"
#include "platform/xml/xmlparse.h"

namespace orvplat::res {

namespace {

// Reads an XML resource document into a Holder and builds the text keys under which its entries
// are stored. ParseResourceXml gets a libxml2 tree and gives it to Parser, whose Run calls one
// handler for each child of the root. Handlers check attributes and content, fill a template or an
// Entry and store it under a type key and a name key, such as #5 and #101. The first error stops
// the walk and reaches the caller as text; what was stored before it stays in the Holder. TypeKey
// and NameKey turn Win32 type and name arguments into the same kind of key.
struct StyleName {
    const char* name;
    DWORD value;
};

// The # operator takes the argument unexpanded, so the table holds the constant's name beside its
// value. The cast keeps signed constants from being a narrowing error inside the braces.
#define S(x) {#x, static_cast<DWORD>(x)}
// Window, extended and control styles share one list, and ParseStyle does not check which
// attribute a name suits. Names with the value 0, such as WS_OVERLAPPED, are listed so that they
// are accepted. Matching is case-sensitive.
const StyleName kStyles[] = {
    S(WS_OVERLAPPED), S(WS_POPUP), S(WS_CHILD), S(WS_MINIMIZE), S(WS_VISIBLE), S(WS_DISABLED),
    S(WS_CLIPSIBLINGS), S(WS_CLIPCHILDREN), S(WS_MAXIMIZE), S(WS_CAPTION), S(WS_BORDER), S(WS_DLGFRAME),
    S(WS_VSCROLL), S(WS_HSCROLL), S(WS_SYSMENU), S(WS_THICKFRAME), S(WS_GROUP), S(WS_TABSTOP),
    S(WS_MINIMIZEBOX), S(WS_MAXIMIZEBOX), S(WS_OVERLAPPEDWINDOW), S(WS_POPUPWINDOW), S(WS_CHILDWINDOW),
    S(WS_EX_DLGMODALFRAME), S(WS_EX_NOPARENTNOTIFY), S(WS_EX_TOPMOST), S(WS_EX_ACCEPTFILES),
    S(WS_EX_TRANSPARENT), S(WS_EX_MDICHILD), S(WS_EX_TOOLWINDOW), S(WS_EX_WINDOWEDGE), S(WS_EX_CLIENTEDGE),
    S(WS_EX_CONTEXTHELP), S(WS_EX_RIGHT), S(WS_EX_LEFT), S(WS_EX_RTLREADING), S(WS_EX_LEFTSCROLLBAR),
    S(WS_EX_CONTROLPARENT), S(WS_EX_STATICEDGE), S(WS_EX_APPWINDOW), S(WS_EX_NOACTIVATE),
    S(DS_ABSALIGN), S(DS_SYSMODAL), S(DS_3DLOOK), S(DS_FIXEDSYS), S(DS_NOFAILCREATE), S(DS_LOCALEDIT),
    S(DS_SETFONT), S(DS_MODALFRAME), S(DS_NOIDLEMSG), S(DS_SETFOREGROUND), S(DS_CONTROL), S(DS_CENTER),
    S(DS_CENTERMOUSE), S(DS_CONTEXTHELP), S(DS_SHELLFONT),
    S(BS_PUSHBUTTON), S(BS_DEFPUSHBUTTON), S(BS_CHECKBOX), S(BS_AUTOCHECKBOX), S(BS_RADIOBUTTON), S(BS_3STATE),
    S(BS_AUTO3STATE), S(BS_GROUPBOX), S(BS_USERBUTTON), S(BS_AUTORADIOBUTTON), S(BS_PUSHBOX), S(BS_OWNERDRAW),
    S(BS_LEFTTEXT), S(BS_TEXT), S(BS_ICON), S(BS_BITMAP), S(BS_LEFT), S(BS_RIGHT), S(BS_CENTER), S(BS_TOP),
    S(BS_BOTTOM), S(BS_VCENTER), S(BS_PUSHLIKE), S(BS_MULTILINE), S(BS_NOTIFY), S(BS_FLAT),
    S(SS_LEFT), S(SS_CENTER), S(SS_RIGHT), S(SS_ICON), S(SS_BLACKRECT), S(SS_GRAYRECT), S(SS_WHITERECT),
    S(SS_BLACKFRAME), S(SS_GRAYFRAME), S(SS_WHITEFRAME), S(SS_USERITEM), S(SS_SIMPLE), S(SS_LEFTNOWORDWRAP),
    S(SS_OWNERDRAW), S(SS_BITMAP), S(SS_ENHMETAFILE), S(SS_ETCHEDHORZ), S(SS_ETCHEDVERT), S(SS_ETCHEDFRAME),
    S(SS_REALSIZECONTROL), S(SS_NOPREFIX), S(SS_NOTIFY), S(SS_CENTERIMAGE), S(SS_RIGHTJUST),
    S(SS_REALSIZEIMAGE), S(SS_SUNKEN), S(SS_EDITCONTROL), S(SS_ENDELLIPSIS), S(SS_PATHELLIPSIS),
    S(SS_WORDELLIPSIS),
    S(ES_LEFT), S(ES_CENTER), S(ES_RIGHT), S(ES_MULTILINE), S(ES_UPPERCASE), S(ES_LOWERCASE), S(ES_PASSWORD),
    S(ES_AUTOVSCROLL), S(ES_AUTOHSCROLL), S(ES_NOHIDESEL), S(ES_OEMCONVERT), S(ES_READONLY), S(ES_WANTRETURN),
    S(ES_NUMBER),
    S(CBS_SIMPLE), S(CBS_DROPDOWN), S(CBS_DROPDOWNLIST), S(CBS_OWNERDRAWFIXED), S(CBS_OWNERDRAWVARIABLE),
    S(CBS_AUTOHSCROLL), S(CBS_OEMCONVERT), S(CBS_SORT), S(CBS_HASSTRINGS), S(CBS_NOINTEGRALHEIGHT),
    S(CBS_DISABLENOSCROLL), S(CBS_UPPERCASE), S(CBS_LOWERCASE),
    S(LBS_NOTIFY), S(LBS_SORT), S(LBS_NOREDRAW), S(LBS_MULTIPLESEL), S(LBS_OWNERDRAWFIXED),
    S(LBS_OWNERDRAWVARIABLE), S(LBS_HASSTRINGS), S(LBS_USETABSTOPS), S(LBS_NOINTEGRALHEIGHT),
    S(LBS_MULTICOLUMN), S(LBS_WANTKEYBOARDINPUT), S(LBS_EXTENDEDSEL), S(LBS_DISABLENOSCROLL), S(LBS_NODATA),
    S(LBS_NOSEL), S(LBS_STANDARD), S(SBS_HORZ), S(SBS_VERT),
    S(LVS_ICON), S(LVS_REPORT), S(LVS_SMALLICON), S(LVS_LIST), S(LVS_SINGLESEL), S(LVS_SHOWSELALWAYS),
    S(LVS_SORTASCENDING), S(LVS_SORTDESCENDING), S(LVS_SHAREIMAGELISTS), S(LVS_NOLABELWRAP),
    S(LVS_AUTOARRANGE), S(LVS_EDITLABELS), S(LVS_OWNERDRAWFIXED), S(LVS_OWNERDATA), S(LVS_NOSCROLL),
    S(LVS_NOCOLUMNHEADER), S(LVS_NOSORTHEADER),
    S(TVS_HASBUTTONS), S(TVS_HASLINES), S(TVS_LINESATROOT), S(TVS_EDITLABELS), S(TVS_DISABLEDRAGDROP),
    S(TVS_SHOWSELALWAYS), S(TVS_TRACKSELECT), S(TVS_SINGLEEXPAND), S(TVS_FULLROWSELECT),
    S(UDS_WRAP), S(UDS_SETBUDDYINT), S(UDS_ALIGNRIGHT), S(UDS_ALIGNLEFT), S(UDS_AUTOBUDDY), S(UDS_ARROWKEYS),
    S(UDS_HORZ), S(UDS_NOTHOUSANDS), S(UDS_HOTTRACK), S(PBS_SMOOTH), S(PBS_VERTICAL),
    S(TBS_AUTOTICKS), S(TBS_VERT), S(TBS_HORZ), S(TBS_TOP), S(TBS_BOTTOM), S(TBS_LEFT), S(TBS_RIGHT),
    S(TBS_BOTH), S(TBS_NOTICKS),
    S(DTS_UPDOWN), S(DTS_SHOWNONE), S(DTS_SHORTDATEFORMAT), S(DTS_LONGDATEFORMAT), S(DTS_TIMEFORMAT),
    S(DTS_APPCANPARSE), S(DTS_RIGHTALIGN),
    S(TBSTYLE_TOOLTIPS), S(TBSTYLE_WRAPABLE), S(TBSTYLE_ALTDRAG), S(TBSTYLE_FLAT), S(TBSTYLE_LIST),
    S(TBSTYLE_CUSTOMERASE), S(TBSTYLE_REGISTERDROP), S(TBSTYLE_TRANSPARENT),
    S(CCS_TOP), S(CCS_NOMOVEY), S(CCS_BOTTOM), S(CCS_NORESIZE), S(CCS_NOPARENTALIGN), S(CCS_ADJUSTABLE),
    S(CCS_NODIVIDER), S(CCS_VERT), S(TTS_ALWAYSTIP), S(TTS_NOPREFIX),
};
#undef S

struct NamedType {
    const char* name;
    int value;
};
// Lets the type of a <data> element be written by name; RT_RCDATA becomes the key #10.
const NamedType kTypes[] = {
    {"RT_CURSOR", 1}, {"RT_BITMAP", 2}, {"RT_ICON", 3}, {"RT_MENU", 4}, {"RT_DIALOG", 5}, {"RT_STRING", 6},
    {"RT_ACCELERATOR", 9}, {"RT_RCDATA", 10}, {"RT_GROUP_CURSOR", 12}, {"RT_GROUP_ICON", 14},
    {"RT_VERSION", 16}, {"RT_HTML", 23},
};

// Makes names comparable without regard to case. The cast is needed because toupper is undefined
// for negative char values, which UTF-8 bytes can be.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// For text of nothing but white space, a reaches the end, the second loop does not run and the
// result is empty.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Accepts white space around the number and a leading minus. The value is written only on success,
// so a caller's default survives a failure.
bool ParseNumber(const std::string& text, long long& value)
{
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (t[0] == '-') {
        negative = true;
        i = 1;
    }
    const int base = NumberBase(t, i);
    // A minus sign with no digit behind it is not a number.
    if (i >= t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const int d = DigitValue(t[i], base);
        if (d < 0)
            return false;
        v = v * base + d;
        // Tested after each digit, so v cannot overflow however long the text is. The limit lets
        // any 32-bit style through: 4294967295 passes, while 4294967296 fails at its last digit.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

// Checks the form {8-4-4-4-12}: 38 characters with braces at 0 and 37, hyphens at 9, 14, 19 and
// 24, and hexadecimal digits of either case elsewhere.
bool IsGuid(const std::string& s)
{
    if (s.size() != 38 || s[0] != '{' || s[37] != '}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (s[i] != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

// Follows symbolic links; a directory does not count as a file.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Walks the tree once and writes straight into the Holder, which must outlive it. In most methods
// false means that Fail has stored a message and the caller must return at once; Attr differs, as
// its false just means that the attribute is absent.
class Parser {
public:
    Parser(const std::string& source, const std::string& folder, Holder& out)
        : m_source(source), m_folder(folder), m_out(out) {}

    bool Run(xmlDocPtr doc)
    {
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (!root || std::strcmp(Name(root), "resources") != 0)
            return Fail(root, "the root element must be <resources>");
        // Both attributes are accepted here without being read.
        if (!CheckAttributes(root, {"language", "module"}))
            return false;
        for (xmlNodePtr n = root->children; n; n = n->next) {
            if (!Element(n, "resources"))
                return false;
            if (n->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = Name(n);
            bool ok;
            if (name == "string")
                ok = String(n);
            else if (name == "stringtable")
                ok = StringTable(n);
            else if (name == "dialog")
                ok = Dialog(n);
            else if (name == "icon")
                ok = FileResource(n, "icon", 14, 3);
            else if (name == "cursor")
                ok = FileResource(n, "cursor", 12, 1);
            else if (name == "bitmap")
                ok = FileResource(n, "bitmap", 2, 0);
            else if (name == "menu")
                ok = Menu(n);
            else if (name == "data")
                ok = Data(n);
            else
                ok = Fail(n, "unknown element <" + name + ">");
            if (!ok)
                return false;
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    static const char* Name(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }

    bool Fail(xmlNodePtr n, const std::string& what)
    {
        m_error = m_source + ":" + std::to_string(n ? xmlGetLineNo(n) : 0) + ": " + what;
        return false;
    }

    // Accepts whitespace, comments and elements; anything else is an error.
    bool Element(xmlNodePtr n, const char* parent)
    {
        // Comments and processing instructions also give true, so callers must still skip nodes
        // that are not elements.
        if (n->type == XML_ELEMENT_NODE || n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE)
            return true;
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            // libxml2 returns an allocated copy, which is freed as soon as the text is in a
            // std::string.
            xmlChar* c = xmlNodeGetContent(n);
            const std::string text = c ? reinterpret_cast<const char*>(c) : "";
            xmlFree(c);
            if (Trim(text).empty())
                return true;
            return Fail(n, std::string("text is not allowed directly inside <") + parent + ">");
        }
        return Fail(n, std::string("unexpected content inside <") + parent + ">");
    }

    // A missing attribute leaves value as it was, so defaults set beforehand stay. An attribute
    // that is present but empty gives true and an empty string.
    bool Attr(xmlNodePtr n, const char* name, std::string& value)
    {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        if (!v)
            return false;
        value = reinterpret_cast<const char*>(v);
        xmlFree(v);
        return true;
    }

    // Turns a misspelt attribute into an error instead of silently ignoring it. An empty list
    // allows no attributes.
    bool CheckAttributes(xmlNodePtr n, std::initializer_list<const char*> allowed)
    {
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            bool ok = false;
            for (const char* name : allowed)
                ok = ok || std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0;
            if (!ok)
                return Fail(n, std::string("unknown attribute ") + reinterpret_cast<const char*>(a->name) + " on <" +
                                   Name(n) + ">");
        }
        return true;
    }

    // A missing attribute is valid and means false. Only true, 1, false and 0 are accepted, in
    // lower case.
    bool Bool(xmlNodePtr n, const char* name, bool& value)
    {
        std::string v;
        value = false;
        if (!Attr(n, name, v))
            return true;
        if (v == "true" || v == "1")
            value = true;
        else if (v != "false" && v != "0")
            return Fail(n, std::string("attribute ") + name + " must be true or false, not \"" + v + "\"");
        return true;
    }

    // Both bounds are inclusive. When the id is optional and missing, it becomes 0.
    bool Id(xmlNodePtr n, long long low, long long high, long long& id, bool required = true)
    {
        std::string v;
        if (!Attr(n, "id", v)) {
            if (required)
                return Fail(n, std::string("<") + Name(n) + "> needs an id");
            id = 0;
            return true;
        }
        if (!ParseNumber(v, id) || id < low || id > high)
            return Fail(n, "invalid id \"" + v + "\"");
        return true;
    }

    // id="n" or name="text" of a resource.
    bool ResourceName(xmlNodePtr n, std::string& key, UINT& id)
    {
        std::string name;
        long long v = 0;
        // A name takes precedence, and an id beside it is not looked at. Upper case makes later
        // lookups independent of the spelling.
        if (Attr(n, "name", name)) {
            if (name.empty())
                return Fail(n, "empty resource name");
            key = Upper(name);
            id = 0;
            return true;
        }
        // Numeric ids are limited to 1 to 65535, the range that an integer resource pointer can
        // carry. An id of 101 gives the key #101.
        if (!Id(n, 1, 0xFFFF, v))
            return false;
        id = static_cast<UINT>(v);
        key = "#" + std::to_string(id);
        return true;
    }

    // A missing or empty attribute gives 0, which is not an error.
    bool Style(xmlNodePtr n, const char* attr, DWORD& value)
    {
        std::string v, bad;
        value = 0;
        if (!Attr(n, attr, v))
            return true;
        if (!ParseStyle(v, value, bad))
            return Fail(n, std::string("unknown style \"") + bad + "\" in " + attr);
        return true;
    }

    // Coordinates may be negative, but width and height may not. The outputs are set only after
    // all four numbers have passed.
    bool Rect(xmlNodePtr n, short& x, short& y, short& cx, short& cy)
    {
        std::string v;
        if (!Attr(n, "rect", v))
            return Fail(n, std::string("<") + Name(n) + "> needs rect=\"x,y,width,height\"");
        long long parts[4];
        size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t comma = v.find(',', start);
            // The first three numbers must be followed by a comma and the fourth must not. So
            // "1,2,3" fails at the third number and "1,2,3,4,5" at the fourth.
            if ((i < 3) != (comma != std::string::npos))
                return Fail(n, "rect \"" + v + "\" must be four numbers x,y,width,height");
            const std::string part = v.substr(start, i < 3 ? comma - start : std::string::npos);
            // The bounds are those of a short, so the casts below lose nothing. Spaces around a
            // number are allowed because ParseNumber trims.
            if (!ParseNumber(part, parts[i]) || parts[i] < -32768 || parts[i] > 32767)
                return Fail(n, "rect \"" + v + "\" must be four numbers x,y,width,height");
            start = comma + 1;
        }
        if (parts[2] < 0 || parts[3] < 0)
            return Fail(n, "rect \"" + v + "\" has a negative size");
        x = static_cast<short>(parts[0]);
        y = static_cast<short>(parts[1]);
        cx = static_cast<short>(parts[2]);
        cy = static_cast<short>(parts[3]);
        return true;
    }

    // Returns the text of the whole subtree with its white space kept. Callers run NoChildElements
    // first, or the text of nested elements would be mixed in.
    std::string Content(xmlNodePtr n)
    {
        xmlChar* c = xmlNodeGetContent(n);
        std::string text = c ? reinterpret_cast<const char*>(c) : "";
        xmlFree(c);
        return text;
    }

    // Text and comments pass; the error is reported at the offending child, not at n.
    bool NoChildElements(xmlNodePtr n)
    {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE)
                return Fail(c, std::string("<") + Name(n) + "> holds no elements");
        }
        return true;
    }

    // Completes the entry with its keys and line and stores it. A type and name pair may occur
    // once.
    bool AddEntry(xmlNodePtr n, const std::string& type, const std::string& key, Entry entry)
    {
        entry.typeKey = type;
        entry.nameKey = key;
        entry.line = static_cast<int>(xmlGetLineNo(n));
        auto [it, inserted] = m_out.entries.emplace(std::make_pair(type, key), std::move(entry));
        // On a duplicate, emplace keeps the earlier entry and returns its position, which gives
        // the line for the message.
        if (!inserted)
            return Fail(n, std::string("duplicate <") + Name(n) + "> " + key + " (first at line " +
                               std::to_string(it->second.line) + ")");
        return true;
    }

    // Used for strings under the root and inside <stringtable> alike, so an id must be unique
    // across both. Unlike resource ids, 0 is allowed.
    bool String(xmlNodePtr n)
    {
        long long id;
        if (!CheckAttributes(n, {"id"}) || !Id(n, 0, 0xFFFF, id) || !NoChildElements(n))
            return false;
        const UINT key = static_cast<UINT>(id);
        if (m_out.strings.count(key))
            return Fail(n, "duplicate string " + std::to_string(id) + " (first at line " +
                               std::to_string(m_out.stringLines[key]) + ")");
        m_out.strings[key] = Content(n);
        m_out.stringLines[key] = static_cast<int>(xmlGetLineNo(n));
        return true;
    }

    // Only groups strings; nothing about the table itself is stored.
    bool StringTable(xmlNodePtr n)
    {
        if (!CheckAttributes(n, {}))
            return false;
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (!Element(c, "stringtable"))
                return false;
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (std::strcmp(Name(c), "string") != 0)
                return Fail(c, std::string("<stringtable> holds only <string>, not <") + Name(c) + ">");
            if (!String(c))
                return false;
        }
        return true;
    }

    // Fills a DialogTemplate from the attributes and <control> children, then stores an entry that
    // points to it.
    bool Dialog(xmlNodePtr n)
    {
        if (!CheckAttributes(n, {"id", "name", "style", "exstyle", "rect", "caption", "font", "class"}))
            return false;
        auto d = std::make_unique<DialogTemplate>();
        std::string key;
        UINT id;
        if (!ResourceName(n, key, id))
            return false;
        d->id = id;
        d->source = m_source;
        d->line = static_cast<int>(xmlGetLineNo(n));
        std::string v;
        // A style attribute replaces the default set completely; an empty one leaves the dialog
        // with style 0.
        if (Attr(n, "style", v)) {
            if (!Style(n, "style", d->style))
                return false;
        } else {
            d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
        }
        if (!Style(n, "exstyle", d->exStyle) || !Rect(n, d->x, d->y, d->cx, d->cy))
            return false;
        Attr(n, "caption", d->caption);
        Attr(n, "class", d->className);
        if (Attr(n, "font", v)) {
            // Split at the last comma, so the face name may contain commas itself. "Some Face, 9"
            // gives the face Some Face and 9 points; without a comma the size is 8.
            const size_t comma = v.rfind(',');
            long long size = 8;
            if (comma != std::string::npos) {
                if (!ParseNumber(v.substr(comma + 1), size) || size < 1 || size > 72)
                    return Fail(n, "font \"" + v + "\" must be \"face,points\"");
                v = Trim(v.substr(0, comma));
            }
            if (v.empty())
                return Fail(n, "font \"" + v + "\" names no face");
            d->fontFace = v;
            d->pointSize = static_cast<int>(size);
        }
        std::set<int> ids;
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (!Element(c, "dialog"))
                return false;
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (std::strcmp(Name(c), "control") != 0)
                return Fail(c, std::string("<dialog> holds only <control>, not <") + Name(c) + ">");
            DialogItem item;
            if (!Control(c, item))
                return false;
            // Controls without an id all carry -1 and may repeat, as labels often do; any other id
            // must be unique within the dialog.
            if (item.id != -1 && item.id != 0 && !ids.insert(item.id).second)
                return Fail(c, "duplicate control id " + std::to_string(item.id) + " in dialog " + key);
            d->items.push_back(std::move(item));
        }
        Entry e;
        // A plain pointer into the template. Moving the unique_ptr into the Holder below does not
        // change the address, so it stays valid as long as the Holder keeps the template.
        e.dialog = d.get();
        // The raw bytes hold just the fixed header with the number of controls; the controls
        // themselves are found through e.dialog.
        DLGTEMPLATE header{d->style, d->exStyle, static_cast<WORD>(d->items.size()), d->x, d->y, d->cx, d->cy};
        e.bytes.assign(reinterpret_cast<const char*>(&header), sizeof header);
        e.loaded = true;
        // Stored before the template is handed over: on a duplicate no entry was added, so freeing
        // d on return leaves no dangling pointer.
        if (!AddEntry(n, "#5", key, std::move(e)))
            return false;
        m_out.dialogs.push_back(std::move(d));
        return true;
    }

    // Reads one control and combines its style names with the simple true or false attributes.
    bool Control(xmlNodePtr n, DialogItem& item)
    {
        if (!CheckAttributes(n, {"id", "class", "text", "style", "exstyle", "rect", "hidden", "disabled", "group",
                                 "tabstop", "clsid"}))
            return false;
        long long id;
        if (!Id(n, -1, 0xFFFF, id, false))
            return false;
        // A missing id and an explicit 0 both become -1, the value that the duplicate check skips.
        item.id = static_cast<int>(id == 0 ? -1 : id);
        item.line = static_cast<int>(xmlGetLineNo(n));
        if (!Attr(n, "class", item.className) || item.className.empty())
            return Fail(n, "<control> needs a class");
        Attr(n, "text", item.text);
        bool hidden, disabled, group, tabstop;
        if (!Style(n, "style", item.style) || !Style(n, "exstyle", item.exStyle) ||
            !Rect(n, item.x, item.y, item.cx, item.cy) || !Bool(n, "hidden", hidden) ||
            !Bool(n, "disabled", disabled) || !Bool(n, "group", group) || !Bool(n, "tabstop", tabstop))
            return false;
        item.style |= WS_CHILD;
        // The four attributes only add bits or leave them out. A control is visible unless hidden
        // is set, and a bit named in style is not removed here.
        if (!hidden)
            item.style |= WS_VISIBLE;
        if (disabled)
            item.style |= WS_DISABLED;
        if (group)
            item.style |= WS_GROUP;
        if (tabstop)
            item.style |= WS_TABSTOP;
        const bool activeX = Upper(item.className) == "ACTIVEX";
        const bool hasClsid = Attr(n, "clsid", item.clsid);
        // The clsid is tied to the class in both directions: required and checked for ActiveX,
        // refused elsewhere. The class name is compared without regard to case.
        if (activeX && (!hasClsid || !IsGuid(item.clsid)))
            return Fail(n, "an ActiveX control needs clsid=\"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}\"");
        if (!activeX && hasClsid)
            return Fail(n, "clsid is only for ActiveX controls");
        return Entries(n, item);
    }

    // <entry>text</entry> children: the list of a combo box.
    bool Entries(xmlNodePtr n, DialogItem& item)
    {
        const bool combo = Upper(item.className) == "COMBOBOX";
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (!Element(c, "control"))
                return false;
            if (c->type != XML_ELEMENT_NODE)
                continue;
            // Other classes may hold only white space and comments, and their error names the
            // class instead of the element.
            if (!combo || std::strcmp(Name(c), "entry") != 0)
                return Fail(c, combo ? std::string("a combo box holds only <entry>, not <") + Name(c) + ">"
                                     : std::string("<control> of class ") + item.className + " holds no elements");
            if (!CheckAttributes(c, {}) || !NoChildElements(c))
                return false;
            item.entries.push_back(Content(c));
        }
        return true;
    }

    // Stores a reference to a file under type and, unless alsoType is 0, under a second type. The
    // file is not read here.
    bool FileResource(xmlNodePtr n, const char* what, int type, int alsoType)
    {
        std::string key, file;
        UINT id;
        if (!CheckAttributes(n, {"id", "name", "file"}) || !NoChildElements(n) || !ResourceName(n, key, id))
            return false;
        if (!Attr(n, "file", file) || file.empty())
            return Fail(n, std::string("<") + what + "> needs a file");
        Entry e;
        // A relative path is taken from the folder given to the parser; an absolute one is used as
        // it is.
        e.file = file[0] == '/' ? file : m_folder + "/" + file;
        // A missing file is logged but is not an error, so the other resources stay usable.
        if (!FileExists(e.file))
            LogLine(m_source + ":" + std::to_string(xmlGetLineNo(n)) + ": " + what + " " + key + " names a missing file " +
                    e.file);
        // Copied now, because the entry is moved away by the next call.
        Entry copy = e;
        if (!AddEntry(n, "#" + std::to_string(type), key, std::move(e)))
            return false;
        if (alsoType)
            m_out.entries.emplace(std::make_pair("#" + std::to_string(alsoType), key), std::move(copy));
        return true;
    }

    // Calls itself for each popup, so submenus become nested items lists. The depth is bounded by
    // the limit that ParseResourceXml sets for the document.
    bool MenuItems(xmlNodePtr n, std::vector<MenuTemplateItem>& items)
    {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (!Element(c, Name(n)))
                return false;
            if (c->type != XML_ELEMENT_NODE)
                continue;
            MenuTemplateItem item;
            const std::string name = Name(c);
            if (name == "separator") {
                if (!CheckAttributes(c, {}) || !NoChildElements(c))
                    return false;
                item.separator = true;
            } else if (name == "item" || name == "popup") {
                if (!CheckAttributes(c, {"id", "text", "checked", "grayed"}))
                    return false;
                long long id = 0;
                // The id is required for an <item>, which needs it to send a command, but optional
                // for a <popup>, where it defaults to 0.
                if (!Id(c, 0, 0xFFFF, id, name == "item") || !Bool(c, "checked", item.checked) ||
                    !Bool(c, "grayed", item.grayed))
                    return false;
                item.id = static_cast<UINT>(id);
                Attr(c, "text", item.text);
                if (name == "popup") {
                    item.popup = true;
                    if (!MenuItems(c, item.items))
                        return false;
                } else if (!NoChildElements(c)) {
                    return false;
                }
            } else {
                return Fail(c, "a menu holds <popup>, <item> and <separator>, not <" + name + ">");
            }
            items.push_back(std::move(item));
        }
        return true;
    }

    // Stores the menu as a template and as bytes; the template's ownership passes to the Holder in
    // the same order as in Dialog.
    bool Menu(xmlNodePtr n)
    {
        std::string key;
        UINT id;
        if (!CheckAttributes(n, {"id", "name"}) || !ResourceName(n, key, id))
            return false;
        auto m = std::make_unique<MenuTemplate>();
        m->id = id;
        if (!MenuItems(n, m->items))
            return false;
        Entry e;
        e.menu = m.get();
        xmlBufferPtr buf = xmlBufferCreate();
        // The bytes of a menu are the XML text of its element, not a binary menu template. They
        // are copied before the buffer is freed.
        xmlNodeDump(buf, n->doc, n, 0, 0);
        e.bytes.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
        xmlBufferFree(buf);
        e.loaded = true;
        if (!AddEntry(n, "#4", key, std::move(e)))
            return false;
        m_out.menus.push_back(std::move(m));
        return true;
    }

    // Stores data of a freely chosen type, taken from a file or from the text of the element.
    bool Data(xmlNodePtr n)
    {
        std::string key, type, file;
        UINT id;
        if (!CheckAttributes(n, {"id", "name", "type", "file"}) || !NoChildElements(n) || !ResourceName(n, key, id))
            return false;
        if (!Attr(n, "type", type) || type.empty())
            return Fail(n, "<data> needs a type");
        long long numeric;
        std::string typeKey;
        // A number from 1 to 65535 becomes a numeric key. Anything else, including 0 or a negative
        // number, is treated as a type name.
        if (ParseNumber(type, numeric) && numeric > 0 && numeric <= 0xFFFF) {
            typeKey = "#" + std::to_string(numeric);
        } else {
            typeKey = Upper(type);
            for (const NamedType& t : kTypes) {
                if (typeKey == t.name)
                    typeKey = "#" + std::to_string(t.value);
            }
        }
        Entry e;
        // With a file attribute, the text inside the element is not used.
        if (Attr(n, "file", file)) {
            if (file.empty())
                return Fail(n, "<data> names an empty file");
            e.file = file[0] == '/' ? file : m_folder + "/" + file;
            if (!FileExists(e.file))
                LogLine(m_source + ":" + std::to_string(xmlGetLineNo(n)) + ": data " + key + " names a missing file " +
                        e.file);
        } else {
            // The text is taken as it stands, including line breaks and indentation around it.
            e.bytes = Content(n);
            e.loaded = true;
        }
        return AddEntry(n, typeKey, key, std::move(e));
    }

    // Given as the start of each error message and stored in dialog templates.
    std::string m_source;
    std::string m_folder;
    Holder& m_out;
    std::string m_error;
};

}  // namespace

// Combines names and non-negative numbers separated by bars: "WS_CHILD | 16" gives 0x40000000 |
// 0x10 = 0x40000010. On failure badToken is set, and value may hold the bits of the tokens before
// it.
bool ParseStyle(const std::string& text, DWORD& value, std::string& badToken)
{
    value = 0;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        const std::string token = Trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!token.empty()) {
            long long number;
            bool found = false;
            // A negative number falls through to the name search and is reported there as unknown.
            if (ParseNumber(token, number) && number >= 0) {
                value |= static_cast<DWORD>(number);
                found = true;
            } else {
                for (const StyleName& s : kStyles) {
                    if (token == s.name) {
                        value |= s.value;
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                badToken = token;
                return false;
            }
        } else if (bar != std::string::npos || start > 0) {
            // Reached for texts such as "WS_CHILD|" or "|WS_CHILD", and the whole text is reported
            // since the token itself is empty. A wholly empty text has no bar and start is 0, so
            // it passes with the value 0.
            badToken = text;
            return false;  // an empty token between bars
        }
        if (bar == std::string::npos)
            return true;
        start = bar + 1;
    }
}

// Returns false with error set when the XML or its content is refused; on success error is left
// untouched.
bool ParseResourceXml(std::string_view xml, const std::string& sourceName, const std::string& folder, Holder& out,
                      std::string& error)
{
    // A resource file is data only: the one hardened parse set-up, as UTF-8 whatever it declares.
    XmlParseOptions options;
    options.maxBytes = kMaxResourceFileBytes;
    options.maxDepth = kMaxResourceFileDepth;
    options.declaredEncoding = false;
    XmlParseError why;
    XmlDocPtr doc = ParseXml(xml, options, &why);
    if (!doc) {
        const char* message = why.refusal == XmlRefusal::dtd
                                  ? "document type declarations are not allowed in resource files"
                                  : why.message.c_str();
        error = sourceName + ":" + std::to_string(why.line > 0 ? why.line : 1) + ": " + message;
        return false;
    }
    Parser p(sourceName, folder, out);
    // doc owns the tree and must live until Run has returned, because the parser works on its
    // nodes directly.
    const bool ok = p.Run(doc.get());
    if (!ok)
        error = p.Error();
    return ok;
}

// Maps the forms in which Win32 passes a type or name to one key: the integer 5 and the text "#5"
// both give #5, and other text is put in upper case.
std::string TypeKey(LPCSTR type)
{
    // Tested first, because a null pointer would otherwise pass as an integer resource and give
    // #0.
    if (!type)
        return "";
    if (IS_INTRESOURCE(type))
        return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(type)));
    if (type[0] == '#')
        return type;
    return Upper(type);
}

// Names follow the same rules as types, which matches the keys that ResourceName builds.
std::string NameKey(LPCSTR name) { return TypeKey(name); }

}  // namespace orvplat::res
