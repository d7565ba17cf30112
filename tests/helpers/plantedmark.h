/* What planted code does first when it is loaded: it records that it ran. One line "KIND" goes
 * to the file that PLANTED_MARKER names, where set; one line "KIND<TAB>ITS FILE<TAB>THE
 * PROCESS'S EXECUTABLE<TAB>UID" goes to PLANTED_FIXED_MARKER, a path built in, where that file
 * exists: a variable that the process clears before the code is loaded cannot hide it. */
#ifndef PLANTEDMARK_H
#define PLANTEDMARK_H

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void planted_record(const char *kind)
{
    const char *marker = getenv("PLANTED_MARKER");
    if (marker) {
        FILE *out = fopen(marker, "a");
        if (out) {
            fprintf(out, "%s\n", kind);
            fclose(out);
        }
    }
#ifdef PLANTED_FIXED_MARKER
    /* Opened without O_CREAT: nothing is made where no test asked for it, and a file that
     * another user owns in a sticky folder is not refused (fs.protected_regular). */
    int fd = open(PLANTED_FIXED_MARKER, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    Dl_info self;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n < 0 ? 0 : n] = '\0';
    char line[9000];
    int length = snprintf(line, sizeof line, "%s\t%s\t%s\t%u\n", kind,
                          dladdr((void *)&planted_record, &self) && self.dli_fname ? self.dli_fname : "?", exe,
                          (unsigned)getuid());
    if (length > 0)
        (void)!write(fd, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    close(fd);
#endif
}

#endif
