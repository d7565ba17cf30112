/* The other user's half of a race: in folder DIR, puts folder "evil" at the name "game" and
 * back, over and over, until it is ended.
 *
 *   swapper flip DIR      game -> game.away, evil -> game, then game -> evil, game.away -> game
 *   swapper exchange DIR  game <-> evil in one step (renameat2 with RENAME_EXCHANGE)
 *
 * It says "swapping" on stdout once it has made its first swap, so that the caller can wait
 * for the race to be on. A rename that fails (the other side moved something meanwhile) is
 * tried again; it gives up when none has worked for a million tries. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

static int dir;
static long failures;

static int move(const char *from, const char *to, unsigned flags)
{
    if (syscall(SYS_renameat2, dir, from, dir, to, flags) == 0) {
        failures = 0;
        return 1;
    }
    if (++failures > 1000000) {
        fprintf(stderr, "swapper: %s -> %s: %s\n", from, to, strerror(errno));
        _exit(1);
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "flip") != 0 && strcmp(argv[1], "exchange") != 0)) {
        fprintf(stderr, "usage: swapper flip|exchange DIR\n");
        return 2;
    }
    dir = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        perror(argv[2]);
        return 1;
    }
    const int flip = strcmp(argv[1], "flip") == 0;
    for (int said = 0;; said = 1) {
        if (flip) {
            while (!move("game", "game.away", 0)) {}
            while (!move("evil", "game", 0)) {}
            while (!move("game", "evil", 0)) {}
            while (!move("game.away", "game", 0)) {}
        } else {
            while (!move("game", "evil", RENAME_EXCHANGE)) {}
        }
        if (!said) {
            puts("swapping");
            fflush(stdout);
        }
    }
}
