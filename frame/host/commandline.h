// fdtframe's command line: parsing and the commands.
//
//   fdtframe register|unregister [--product DIR]
//   fdtframe list
//   fdtframe upload|download|params|status [--bus hart|beamlink2|ff] [--project FILE]
//            [--fault KIND@N] [--device-status NAME=VALUE]... [--trace] [--xml] [--tag TAG]
//            [--answer A]... [--answers FILE]
//   fdtframe functions [--user-level LEVEL] | load FILE   (with the instance options)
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
