/* The control of tests/co-user-start.sh: saves "loadsave.dat" beside itself as a program that
 * trusts its path would, by the text of /proc/self/exe less the kernel's " (deleted)", the
 * folder opened by that text, links followed. Prints the folder it wrote into. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    char path[PATH_MAX];
    usleep(5000);
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return 1;
    path[n] = '\0';
    const char *mark = " (deleted)";
    const size_t length = strlen(path);
    if (length > strlen(mark) && strcmp(path + length - strlen(mark), mark) == 0)
        path[length - strlen(mark)] = '\0';
    char *slash = strrchr(path, '/');
    slash[1] = '\0';
    const int dir = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int file = dir < 0 ? -1 : openat(dir, "loadsave.dat", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return 1;
    close(file);
    printf("%s\n", path);
    return 0;
}
