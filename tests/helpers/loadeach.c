/* Loads each shared library given, as the dynamic loader would for a program that needs it,
 * so that its constructors run; says which could not be loaded and ends with 1 then. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        if (!dlopen(argv[i], RTLD_NOW | RTLD_LOCAL)) {
            fprintf(stderr, "loadeach: %s\n", dlerror());
            failed = 1;
        }
    }
    return failed;
}
