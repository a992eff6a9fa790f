/*
 * Reads a presentation object's windows and finds things in them by name. Descendants flattens the
 * child windows into one list, which the tree, toolbar and control searches walk in order, taking
 * the first match. ReadTree flattens the items of a tree view likewise, and both TreeText and
 * FindItem work from its list. For items and controls a name that is a number means an id; other
 * text is compared in lower case.
 */
#include "frame/host/poview.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/win32/useractions.h"

namespace orvframe {

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A control's text as read: without the mnemonic marks.
std::string Plain(const std::string& s)
{
    // "&Apply" becomes "Apply", and "A && B" becomes "A & B": the first mark of the pair is kept,
    // and the second, followed by a blank, is dropped. A mark at the very end stays.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&')
            continue;
        out += s[i];
    }
    return out;
}

std::string WindowText(HWND w)
{
    const int n = ::GetWindowTextLength(w);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    ::GetWindowText(w, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

// "-12" gives -12, while "-", "+5" and an empty string are no numbers, so the callers look them up
// as text. On false, value is left untouched.
bool IsNumber(const std::string& s, int& value)
{
    if (s.empty() || s.size() > 10)
        return false;
    const size_t start = s[0] == '-' ? 1 : 0;
    if (start == s.size() || s.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    value = std::atoi(s.c_str());
    return true;
}

HTREEITEM Next(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// A window comes before its own children, and siblings follow in Z order; the parent itself is not
// in the list.
void Descendants(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        Descendants(c, out);
    }
}

}  // namespace

std::string ClassOf(HWND window)
{
    char cls[64] = {};
    ::GetClassName(window, cls, sizeof cls);
    return Lower(cls);
}

HWND FindTree(HWND window)
{
    std::vector<HWND> all;
    Descendants(window, all);
    for (HWND w : all)
        if (ClassOf(w) == Lower(WC_TREEVIEW))
            return w;
    return nullptr;
}

bool FindToolbarButton(HWND window, const std::string& caption, HWND& toolbar, int& command)
{
    std::vector<HWND> all;
    Descendants(window, all);
    for (HWND w : all) {
        if (ClassOf(w) != Lower(TOOLBARCLASSNAME) || !orvplat::user::CanReach(w))
            continue;
        const int count = static_cast<int>(::SendMessage(w, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TBBUTTON b{};
            if (!::SendMessage(w, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) ||
                (b.fsStyle & BTNS_SEP))
                continue;
            // Without a buffer the message answers the length alone, or -1 on failure. The second
            // call fills a buffer of that length plus the terminator.
            const LRESULT n = ::SendMessage(w, TB_GETBUTTONTEXT, static_cast<WPARAM>(b.idCommand), 0);
            if (n < 0)
                continue;
            std::string text(static_cast<size_t>(n) + 1, '\0');
            ::SendMessage(w, TB_GETBUTTONTEXT, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(n));
            if (Lower(Plain(text)) == Lower(Plain(caption))) {
                toolbar = w;
                command = b.idCommand;
                return true;
            }
        }
    }
    return false;
}

std::vector<TreeEntry> ReadTree(HWND tree)
{
    std::vector<TreeEntry> out;
    if (!tree)
        return out;
    const HTREEITEM selected = Next(tree, TVGN_CARET, nullptr);
    std::vector<std::pair<HTREEITEM, int>> pending;
    // Siblings go onto the stack in reverse so that the first is popped first. With roots A and B,
    // and A1 and A2 under A, the stack holds B, A; popping A leaves B, A2, A1, and the list
    // becomes A, A1, A2, B.
    auto pushChildren = [&](HTREEITEM first, int depth) {
        std::vector<std::pair<HTREEITEM, int>> level;
        for (HTREEITEM h = first; h; h = Next(tree, TVGN_NEXT, h))
            level.emplace_back(h, depth);
        pending.insert(pending.end(), level.rbegin(), level.rend());
    };
    pushChildren(Next(tree, TVGN_ROOT, nullptr), 0);
    while (!pending.empty()) {
        const auto [item, depth] = pending.back();
        pending.pop_back();
        char text[260] = {};
        TVITEM it{};
        it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_HANDLE;
        it.hItem = item;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        TreeEntry e;
        e.item = item;
        e.depth = depth;
        e.id = static_cast<int>(it.lParam);
        e.caption = text;
        e.image = it.iImage;
        const HTREEITEM child = Next(tree, TVGN_CHILD, item);
        e.hasChildren = child != nullptr;
        e.selected = item == selected;
        out.push_back(e);
        pushChildren(child, depth + 1);
    }
    return out;
}

std::string IconName(int image)
{
    switch (image) {
    case 0: return "group";
    case 1: return "page";
    case 2: return "item";
    default: break;
    }
    // Image 3 is "level 4" and image 7 is "level 8"; an index outside 0 to 7 gives "-".
    if (image >= 3 && image <= 7)
        return "level " + std::to_string(image + 1);
    return "-";
}

// A selected item 130 with the caption Report and image 1 at depth 1 gives "*   130 Report
// [page]": two columns for the mark, then two for each level.
std::string TreeText(HWND tree)
{
    std::string out;
    for (const TreeEntry& e : ReadTree(tree))
        out += std::string(e.selected ? "* " : "  ") + std::string(2 * e.depth, ' ') + std::to_string(e.id) + " " +
               e.caption + " [" + IconName(e.image) + "]\n";
    return out;
}

// A name in digits is compared with ids alone, so it does not find a caption that consists of
// digits. Of several matches the first in tree order wins, and a null tree finds nothing.
HTREEITEM FindItem(HWND tree, const std::string& name)
{
    int id = 0;
    const bool byId = IsNumber(name, id);
    for (const TreeEntry& e : ReadTree(tree))
        if (byId ? e.id == id : Lower(e.caption) == Lower(name))
            return e.item;
    return nullptr;
}

HWND FindControl(HWND window, const std::string& name)
{
    std::vector<HWND> all;
    Descendants(window, all);
    int id = 0;
    const bool byId = IsNumber(name, id);
    for (HWND w : all) {
        if (!orvplat::user::CanReach(w))
            continue;
        // Marks and case are removed on both sides, so "apply" finds a button labelled "&Apply".
        if (byId ? ::GetDlgCtrlID(w) == id : Lower(Plain(WindowText(w))) == Lower(Plain(name)))
            return w;
    }
    return nullptr;
}

}  // namespace orvframe
