/* Preloaded into the tool: makes the pages of the executable that start-up must not read
   inaccessible, so that a read of one stops the tool and names where it was.

   COLD_RANGES lists the ranges as offsets from the executable's load address, in hex:
   "START-END,START-END". Only whole pages inside a range are closed. A read of a closed page
   prints "cold page read at OFFSET" and ends the process with exit code 86. */
#define _GNU_SOURCE
#include <link.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static uintptr_t base;

static int firstObject(struct dl_phdr_info *info, size_t size, void *data)
{
    (void)size;
    (void)data;
    base = info->dlpi_addr;
    return 1;
}

static void coldRead(int sig, siginfo_t *info, void *context)
{
    (void)sig;
    (void)context;
    char line[64];
    const int n = snprintf(line, sizeof line, "cold page read at 0x%lx\n",
                           (unsigned long)((uintptr_t)info->si_addr - base));
    if (n > 0)
        (void)!write(2, line, (size_t)n);
    _exit(86);
}

__attribute__((constructor)) static void closeColdPages(void)
{
    const char *ranges = getenv("COLD_RANGES");
    if (!ranges)
        return;
    dl_iterate_phdr(firstObject, NULL);
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = coldRead;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, NULL);

    char *next = (char *)ranges;
    while (*next) {
        const uintptr_t start = strtoul(next, &next, 16);
        if (*next++ != '-')
            break;
        const uintptr_t end = strtoul(next, &next, 16);
        const uintptr_t from = (base + start + page - 1) & ~(page - 1);
        const uintptr_t to = (base + end) & ~(page - 1);
        if (to > from && mprotect((void *)from, to - from, PROT_NONE) != 0) {
            perror("coldguard: mprotect");
            _exit(87);
        }
        if (*next == ',')
            ++next;
    }
}
