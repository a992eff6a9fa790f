// A view's drawing as a script of primitive calls, one line each (kind, label, texts, the
// integer arguments as given, the tool tips placed on it), and the lines a diagram's tables
// give, to compare the two.
#pragma once

#include <string>
#include <vector>

#include "framework/po/dtmpobasicview.h"

namespace fbtest {

// Commas go between numbers only, so {140, 70, 90} gives "140,70,90" and an empty vector gives an
// empty string.
inline std::string Join(const std::vector<int>& numbers)
{
    std::string s;
    for (size_t i = 0; i < numbers.size(); ++i)
        s += (i ? "," : "") + std::to_string(numbers[i]);
    return s;
}

// Recorded items and the expected tables both pass through here, so a change of format reaches
// both sides alike. An empty label, text or tip list is left out, while the argument parentheses
// stay: Stage(140, 70, 90, "Damping", "T") gives VariableBox "Damping" [T] (140,70,90).
inline std::string Line(const std::string& kind, const std::string& label, const std::string& texts,
                        const std::vector<int>& args, const std::vector<int>& tips = {})
{
    std::string s = kind;
    if (!label.empty())
        s += " \"" + label + "\"";
    if (!texts.empty())
        s += " [" + texts + "]";
    s += " (" + Join(args) + ")";
    if (!tips.empty())
        s += " tips " + Join(tips);
    return s;
}

// Keeps the recorded order, so comparing two scripts also compares the order of drawing.
inline std::vector<std::string> Script(const OrvFDT::DTMPOBasicView& view)
{
    std::vector<std::string> script;
    for (const OrvFDT::DTMPODrawnItem& item : view.GetDrawnItems()) {
        // The texts of the script: a stage's labels and a switch's positions; values, units and
        // statuses are the device's.
        const bool stage = item.kind == "VariableBox" || item.kind == "SwitchElement";
        script.push_back(Line(item.kind.Str(), item.label.Str(), stage ? item.value.Str() : "", item.args, item.tips));
    }
    return script;
}

inline constexpr int kGood = static_cast<int>(RGB(200, 255, 200));

// The colours are compared as plain COLORREF integers: blue is 16711680 and white is 16777215.
inline std::string Frame(int x, int y, int w, int h, const std::string& title)
{
    return Line("BlockBox", title, "", {2, x, y, w, h, static_cast<int>(RGB(0, 0, 255)), static_cast<int>(RGB(255, 255, 255))},
                {1000});
}
inline std::string Stage(int x, int y, int w, const std::string& caption, const std::string& labels)
{
    return Line("VariableBox", caption, labels, {x, y, w});
}
// The text goes in the label's place, hence in quotes, unlike the bracketed labels of Stage.
inline std::string GStage(int x, int y, int w, int h, int lx, int ly, const std::string& text)
{
    return Line("GVariableBox", text, "", {x, y, w, h, lx, ly, 0});
}
// A tip of 0 means that the box has none and yields an empty list, which Line leaves out.
inline std::string Box(int x, int y, int w, int h, const std::string& label, int layout, int tip = 0)
{
    return Line("ValueBox", label, "", {x, y, w, h, kGood, layout, 1}, tip ? std::vector<int>{tip} : std::vector<int>{});
}
// Takes two consecutive tips, so the tables step by two: 1001 covers 1001 and 1002.
inline std::string Pair(int x, int y, const std::string& label, int side, int valueTip)
{
    return Line("ValueStatusBox", label, "", {x, y, kGood, side, 1}, {valueTip, valueTip + 1});
}
// In the tables the bend is an x coordinate with routing 5 and a y coordinate with routing 6.
inline std::string Wire(int x1, int y1, int x2, int y2, int bend, int routing)
{
    return Line("Line", "", "", {x1, y1, x2, y2, bend, routing, 0});
}
inline std::string Arrow(int x1, int y1, int x2, int y2, int length, int width, int direction)
{
    return Line("ArrowLine", "", "", {x1, y1, x2, y2, length, width, direction, 0, 0, 0});
}

inline std::string Control(int x, int y, int w, int length, const std::string& label, int direction, int endMark,
                           int last)
{
    return Line("ControlElement", label, "", {x, y, w, length, direction, endMark, last});
}
inline std::string Switch(int x, int y, int w, int h, const std::string& caption, const std::string& positions)
{
    return Line("SwitchElement", caption, positions, {x, y, w, h, 0});
}

}  // namespace fbtest
