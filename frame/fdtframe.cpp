#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("fdtframe 3.0.0\n");
        return 0;
    }
    std::fprintf(stderr, "usage: fdtframe --version\n");
    return 2;
}
