/* Preloaded into a process that saves, to watch and break the calls a save makes.
 *
 *   SHIM_LOG=file        appends one line per call: "fdatasync <path>", "fsync <path>",
 *                        "rename <from> <to>", "linkat <to>", "tmpfile <folder>"; each path
 *                        is whole, a descriptor's being what it names (a folder for a folder).
 *   SHIM_FAIL=call:errno:n   the first n calls of fdatasync, fsync, rename (renameat), linkat
 *                        or tmpfile (an openat with O_TMPFILE) fail with errno.
 *   SHIM_STOP_BEFORE=rename  the process stops itself (SIGSTOP) before each rename, so that a
 *                        test can kill it between the write and the commit.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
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

static const char *const calls[] = {"fdatasync", "fsync", "rename", "linkat", "tmpfile"};

/* Returns the errno to fail this call with, or 0. */
static int injected(const char *call)
{
    static int used[sizeof calls / sizeof calls[0]];
    const char *rule = getenv("SHIM_FAIL");
    if (!rule)
        return 0;
    size_t len = strlen(call);
    if (strncmp(rule, call, len) != 0 || rule[len] != ':')
        return 0;
    int err = 0, count = 0;
    if (sscanf(rule + len + 1, "%d:%d", &err, &count) != 2)
        return 0;
    size_t slot = 0;
    while (strcmp(calls[slot], call) != 0)
        ++slot;
    if (used[slot] >= count)
        return 0;
    ++used[slot];
    return err;
}

/* The whole path of name taken relative to dirfd. */
static void atPath(int dirfd, const char *name, char *out, size_t size)
{
    if (name[0] == '/' || dirfd == AT_FDCWD) {
        snprintf(out, size, "%s", name);
        return;
    }
    char folder[4096];
    fdPath(dirfd, folder, sizeof folder);
    snprintf(out, size, "%s/%s", folder, name);
}

static void *next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

/* Logs a sync of fd, fails it if asked to, else runs the real call. */
static int watchedSync(const char *call, int fd, int (**real)(int))
{
    if (!*real)
        *real = (int (*)(int))next(call);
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

int renameat(int olddirfd, const char *from, int newdirfd, const char *to)
{
    static int (*real)(int, const char *, int, const char *);
    if (!real)
        real = (int (*)(int, const char *, int, const char *))next("renameat");
    char a[8192], b[8192];
    atPath(olddirfd, from, a, sizeof a);
    atPath(newdirfd, to, b, sizeof b);
    logLine("rename", a, b);
    const char *stop = getenv("SHIM_STOP_BEFORE");
    if (stop && strcmp(stop, "rename") == 0)
        raise(SIGSTOP);
    int err = injected("rename");
    if (err) {
        errno = err;
        return -1;
    }
    return real(olddirfd, from, newdirfd, to);
}

int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    static int (*real)(int, const char *, int, const char *, int);
    if (!real)
        real = (int (*)(int, const char *, int, const char *, int))next("linkat");
    char to[8192];
    atPath(newdirfd, newpath, to, sizeof to);
    logLine("linkat", to, NULL);
    int err = injected("linkat");
    if (err) {
        errno = err;
        return -1;
    }
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

static int watchedOpenat(int dirfd, const char *path, int flags, mode_t mode)
{
    static int (*real)(int, const char *, int, ...);
    if (!real)
        real = (int (*)(int, const char *, int, ...))next("openat");
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        char folder[8192];
        atPath(dirfd, path, folder, sizeof folder);
        logLine("tmpfile", folder, NULL);
        int err = injected("tmpfile");
        if (err) {
            errno = err;
            return -1;
        }
    }
    return real(dirfd, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return watchedOpenat(dirfd, path, flags, mode);
}

/* On this platform openat64 is openat. */
int openat64(int dirfd, const char *path, int flags, ...) __attribute__((alias("openat")));
