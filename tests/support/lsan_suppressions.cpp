// Font configuration keeps its caches in memory the leak checker cannot follow (mapped
// cache files); those allocations live for the whole process and are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
