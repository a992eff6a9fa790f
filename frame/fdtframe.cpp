// fdtframe: the command-line FDT frame (see host/commandline.h).
#include "frame/host/commandline.h"

int main(int argc, char** argv) { return orvframe::Main(argc, argv); }
