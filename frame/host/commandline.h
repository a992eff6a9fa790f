// fdtframe's command line: parsing and the commands.
//
//   fdtframe register|unregister [--product DIR]
//   fdtframe list
//   fdtframe upload|download|params|status [--bus hart|beamlink2|ff] [--project FILE]
//            [--fault KIND@N] [--device-status NAME=VALUE]... [--trace] [--xml] [--tag TAG]
//            [--answer A]... [--answers FILE]
//   fdtframe functions [--user-level LEVEL] | load FILE   (with the instance options)
//   fdtframe tree | page ITEM [--png FILE] [--set CONTROL=TEXT] [--click CONTROL]
//            [--check CONTROL] [--select CONTROL=INDEX] [--goto ITEM] [--apply] [--offline]
//            [--factory] [--po PROGID] [--function ID]   (with the instance options; see pocommands.h)
//   simulated transmitter: --variant 734SA|734SB, --device-mode factory
//   common: --registry FILE, --quiet, --help, --version
//
// Settings (environment) stand in for missing options: ORVPLAT_REGISTRY, FDTFRAME_PROJECT,
// FDTFRAME_PRODUCT. Defaults: the platform's per-user registry, "fdtframe.project" in the
// current folder, the module folder beside the program (../lib).
//
// Exit codes: 0 success, 1 a device, DTM or file error, 2 a usage error; every failure is one
// line on the error stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace orvframe {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct FaultRequest {
    std::string kind;  // as written: timeout, busy, garbled, ...
    int at = 1;        // the transaction it hits (1 = the first)
};

// One step of a presentation command, done in the order given on the command line.
struct PresentationAction {
    std::string kind;     // set, click, check, select, goto, apply
    std::string control;  // the control (or, for goto, the tree item)
    std::string value;    // set: the text typed; select: the index
};

// The options of the commands that show the DTM's presentation object (tree, page) and of
// the simulated transmitter.
struct PresentationOptions {
    std::string item;    // page, view, report ITEM: the tree item shown first
    std::string png;     // the picture of the presentation object's window (view: of the view)
    std::string progId;  // --po: this presentation object in place of the DTM's own
    int function = 2;    // --function: the DTM function whose presentation object opens
    bool functionGiven = false;
    std::vector<PresentationAction> actions;
    bool offline = false;  // no connection: the project's data
    bool factory = false;  // the factory tree opened
    std::string variant;   // the simulated transmitter's default file: 734SA or 734SB
    bool factoryMode = false;  // the simulated transmitter starts in off-line factory mode
    int cycles = 0;            // page: cyclic reads of the device after the steps
    bool print = false;        // page: the shown page printed (the toolbar's Print)
    bool text = false;         // view --text: what the view shows, one item a line
    std::string pdf;           // report --pdf: the file the printed report goes to
};

struct Options {
    std::string command;
    std::string bus = "hart";
    std::string project;
    std::string product;
    std::string registry;
    std::string tag;
    std::string file;                              // load's parameter file
    std::string userLevel = "fdtPlanningEngineer";  // as the type library names it
    std::vector<FaultRequest> faults;
    std::vector<std::string> deviceStatus;  // NAME=VALUE status values of the simulated device
    std::vector<std::string> answers;
    std::vector<std::string> answerFiles;
    PresentationOptions presentation;
    bool trace = false;
    bool quiet = false;
    bool xml = false;
    bool help = false;
    bool version = false;
};

// False with *error (one line) for a usage error.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);
const char* UsageText();
const char* VersionText();

// Runs the command; output to out, notes, progress and errors to err.
int Run(const Options& options, FILE* out, FILE* err);
// Parses and runs (main of fdtframe).
int Main(int argc, char** argv);

}  // namespace orvframe
