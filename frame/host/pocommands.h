// The commands that show the DTM's presentation object as a frame shows it, and act on it as
// the person at the screen would:
//
//   tree                the navigation tree: one line per item with its id, caption and
//                       icon, indented by depth, the selected item marked with '*'
//   page ITEM           the item (id or caption) selected as a click does, then the steps
//                       of the command line in their order:
//     --set CONTROL=TEXT    types the text into the control (an edit keystroke by keystroke,
//                           a combo box the entry of that text)
//     --click CONTROL       clicks a button, or a toolbar button of that caption
//     --check CONTROL       checks a check box (a click when it is not checked)
//     --select CONTROL=INDEX  picks the entry of a combo box, list or tab
//     --goto ITEM           selects another tree item
//     --apply               clicks Apply; refused (an error box) ends the command with 1
//     --cycles N            time passes until N cyclic reads of the device went over the
//                           link (a tick of the cyclic reading after which the link carried
//                           transactions counts), in its place among the steps; the page
//                           shown follows them. The frame's clock runs on over the waits at
//                           once, so the reads take no real time
//     --print               then the toolbar's Print: the page shown prints itself (the
//                           platform printer writes the PDF at $ORV_PRINTER_OUTPUT); nothing
//                           printed is a failure
//   --file PATH         the next file dialog of the DTM chooses PATH (--answer file:PATH);
//                       without one a file dialog is cancelled
//   view ITEM           the item selected, then the view it shows:
//     --png FILE            a picture of all of the view (its whole scroll extent)
//     --text                what the view shows, one drawn item with its texts a line
//   report [ITEM]       the item (default 130, the device report) selected and its report
//                       printed with the toolbar's Print, the print dialog answered with
//     --pdf FILE            the PDF printer writing FILE
//   --png FILE          afterwards, a picture of the whole presentation object's window
//   --factory           the factory tree opened first (the toolbar's Factory button)
//   --po PROGID         that presentation object in place of the DTM's own
//   --function ID       the DTM function whose presentation object opens (default 2, "Main
//                       Operation"; 3 "DTM Settings"); one the DTM does not offer at the user
//                       level is refused
//   --offline           no connection: the project's data (on line the device is read first)
//
// A wizard the page shows (Continue 2091, main message 2094) runs as the answers say: each
// message it shows is printed as it appears ("step: ..." or "error: ..."), and each answer
// "button:Continue", "button:Cancel" or "button:Help" presses that button, Cancel by Escape
// where the wizard hides it; "button:Apply" (any button of the page), "set:CONTROL=TEXT",
// "select:CONTROL=INDEX", "check:CONTROL" and "spin:CONTROL=DELTA" act on the page's controls
// as --click, --set, --select and --check do, and click a spin arrow; the run stops where no
// answer is left.
//
// CONTROL is a control id or the control's text. The presentation object opens through its
// function (InvokeFunctionRequest, answered by the container's OpenActiveXControlRequest), in a
// headless host window, with private dialogs enabled, and is prepared to release, closed and
// released at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame/host/commandline.h"
#include "frame/host/container.h"
#include "frame/host/frameagent.h"
#include "frame/host/session.h"

namespace orvframe {

bool IsPresentationCommand(const std::string& command);

// One option of the presentation commands at args[i] (i moves past its value): 1 taken, 0 not
// one of them, -1 a usage error with *error.
int ParsePresentationOption(const std::vector<std::string>& args, size_t& i, Options& options, std::string& error);
// The presentation options fit the command; false with *error.
bool CheckPresentationOptions(const Options& options, std::string& error);

// Runs tree or page on a configured (and, on line, connected and uploaded) instance. Output
// to out; notes to err unless quiet. *applied tells whether an Apply went through, so the
// caller keeps the instance in the project. transactions counts those of the device link
// (on line; --cycles needs it). Answers the exit code; failure lines in *failure.
int RunPresentation(DtmSession& session, FrameContainer& frame, FrameAgent& agent, const Options& options, FILE* out,
                    FILE* err, bool& applied, std::string& failure,
                    const std::function<uint64_t()>& transactions = {});

}  // namespace orvframe
