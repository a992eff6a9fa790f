// A module without any entry point, for the loader's error path.
extern "C" int orv_test_bare_module_marker() { return 1; }
