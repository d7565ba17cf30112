/* Preloaded into the tool: removes the executable's name before main runs, as when the game
 * is updated at the moment the tool starts. Only the file that UNLINK_SELF names is removed,
 * and only by the process that runs it. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void unlinkSelf(void)
{
    const char *target = getenv("UNLINK_SELF");
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (!target || n <= 0)
        return;
    self[n] = '\0';
    if (strcmp(self, target) == 0)
        unlink(target);
}
