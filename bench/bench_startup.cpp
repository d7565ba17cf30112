// Starts two programs in turn under the X server named by DISPLAY and measures each run up to
// the moment it is interactive: its window mapped and its main thread idle.
//
//   bench_startup RUNS TOOL BASELINE
//
// For each program it prints the median time to interactive, CPU time to that point (all
// threads), private dirty memory at that moment (what the process itself costs: its heap and
// the pages it wrote, not the clean pages it shares with every Qt program) and peak resident
// memory (reported only: it counts those shared pages), and the ratios tool/baseline, as a
// Markdown table.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double wallMs;
    double cpuMs;
    double privateDirtyMiB;
    double peakMiB;
};

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

char mainThreadState(pid_t pid)
{
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Nanoseconds on the CPU, summed over the process's threads.
long long cpuNs(pid_t pid)
{
    long long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            total += std::atoll(readText(dir + "/" + e->d_name + "/schedstat").c_str());
        }
        closedir(d);
    }
    return total;
}

double privateDirtyMiB(pid_t pid)
{
    const std::string rollup = readText("/proc/" + std::to_string(pid) + "/smaps_rollup");
    const auto at = rollup.find("Private_Dirty:");
    return at == std::string::npos ? 0 : std::atof(rollup.c_str() + at + 14) / 1024.0;
}

double peakMiB(pid_t pid)
{
    const std::string status = readText("/proc/" + std::to_string(pid) + "/status");
    const auto at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

bool waitForMap(xcb_connection_t *x, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(e);
            if (mapped)
                return true;
        }
        usleep(100);
    }
    return false;
}

Sample runOnce(xcb_connection_t *x, const char *program)
{
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    if (!waitForMap(x, start + std::chrono::seconds(20))) {
        std::fprintf(stderr, "%s: no window mapped\n", program);
        std::exit(1);
    }
    // Idle: the main thread asleep and no thread using the CPU for 5 ms.
    Clock::time_point idleSince;
    long long cpuThen = -1;
    for (;;) {
        const long long cpu = cpuNs(pid);
        const auto now = Clock::now();
        if (mainThreadState(pid) == 'S' && cpu == cpuThen) {
            if (now - idleSince >= std::chrono::milliseconds(5))
                break;
        } else {
            idleSince = now;
            cpuThen = cpu;
        }
        usleep(200);
    }
    Sample s{std::chrono::duration<double, std::milli>(idleSince - start).count(), cpuThen / 1e6, privateDirtyMiB(pid),
             peakMiB(pid)};
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    xcb_flush(x);
    while (xcb_generic_event_t *e = xcb_poll_for_event(x))
        std::free(e);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup RUNS TOOL BASELINE\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot reach the X server\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<Sample> samples[2];
    runOnce(x, argv[2]); // warms the caches for both; not counted
    runOnce(x, argv[3]);
    for (int i = 0; i < runs; ++i) {
        samples[0].push_back(runOnce(x, argv[2]));
        samples[1].push_back(runOnce(x, argv[3]));
    }
    auto med = [&](int which, double Sample::*field) {
        std::vector<double> v;
        for (const Sample &s : samples[which])
            v.push_back(s.*field);
        return median(v);
    };
    std::printf("| measure (median of %d runs) | tool | baseline | tool / baseline |\n|---|---|---|---|\n", runs);
    const struct
    {
        const char *name;
        double Sample::*field;
        const char *unit;
    } rows[] = {
        {"time to interactive", &Sample::wallMs, "ms"},
        {"CPU time to interactive", &Sample::cpuMs, "ms"},
        {"private dirty memory", &Sample::privateDirtyMiB, "MiB"},
        {"peak memory (shared pages included)", &Sample::peakMiB, "MiB"},
    };
    for (const auto &r : rows) {
        const double tool = med(0, r.field), base = med(1, r.field);
        std::printf("| %s | %.1f %s | %.1f %s | %.3f |\n", r.name, tool, r.unit, base, r.unit, tool / base);
    }
    xcb_disconnect(x);
    return 0;
}
