/* Preloaded into a process that saves, to watch and break the calls a save makes.
 *
 *   SHIM_LOG=file        appends one line per call: "fdatasync <path>", "fsync <path>",
 *                        "rename <from> <to>", "linkat <to>"; <path> is what the descriptor
 *                        names, a folder for a folder.
 *   SHIM_FAIL=call:errno:n   the first n calls of fdatasync, fsync or rename fail with errno.
 *   SHIM_STOP_BEFORE=rename  the process stops itself (SIGSTOP) before each rename, so that a
 *                        test can kill it between the write and the commit.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void logLine(const char *call, const char *a, const char *b)
{
    const char *path = getenv("SHIM_LOG");
    if (!path)
        return;
    int saved = errno;
    FILE *f = fopen(path, "a");
    if (f) {
        fprintf(f, "%s %s%s%s\n", call, a, b ? " " : "", b ? b : "");
        fclose(f);
    }
    errno = saved;
}

static void fdPath(int fd, char *out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    out[n < 0 ? 0 : n] = '\0';
}

/* Returns the errno to fail this call with, or 0. */
static int injected(const char *call)
{
    static int used[3];
    const char *rule = getenv("SHIM_FAIL");
    if (!rule)
        return 0;
    size_t len = strlen(call);
    if (strncmp(rule, call, len) != 0 || rule[len] != ':')
        return 0;
    int err = 0, count = 0;
    if (sscanf(rule + len + 1, "%d:%d", &err, &count) != 2)
        return 0;
    int slot = call[0] == 'r' ? 2 : call[1] == 'd' ? 0 : 1;
    if (used[slot] >= count)
        return 0;
    ++used[slot];
    return err;
}

/* Logs a sync of fd, fails it if asked to, else runs the real call. */
static int watchedSync(const char *call, int fd, int (**real)(int))
{
    if (!*real)
        *real = (int (*)(int))dlsym(RTLD_NEXT, call);
    char path[4096];
    fdPath(fd, path, sizeof path);
    logLine(call, path, NULL);
    int err = injected(call);
    if (err) {
        errno = err;
        return -1;
    }
    return (*real)(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    return watchedSync("fdatasync", fd, &real);
}

int fsync(int fd)
{
    static int (*real)(int);
    return watchedSync("fsync", fd, &real);
}

int rename(const char *from, const char *to)
{
    static int (*real)(const char *, const char *);
    if (!real)
        real = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    logLine("rename", from, to);
    const char *stop = getenv("SHIM_STOP_BEFORE");
    if (stop && strcmp(stop, "rename") == 0)
        raise(SIGSTOP);
    int err = injected("rename");
    if (err) {
        errno = err;
        return -1;
    }
    return real(from, to);
}

int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    static int (*real)(int, const char *, int, const char *, int);
    if (!real)
        real = (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
    logLine("linkat", newpath, NULL);
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}
