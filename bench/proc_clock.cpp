// Another process's CPU time to the nanosecond, for window_bench.sh (the
// /proc tick counters move in 10 ms steps, too coarse for a keystroke).
//
//   proc_clock cpu PID
//       prints the process's CPU time so far (ns), all its threads together;
//   proc_clock idle PID QUIET_MS [LOG WORD]
//       waits until the process has been idle for QUIET_MS (no 20 ms slice
//       busier than 5 %: a blinking cursor is idle), and, with LOG, until LOG
//       holds a line starting with WORD; prints the wall time (ms since the
//       epoch) of the end of its last busy slice and its CPU time then (ns).
//       Exits 1 when the process goes away.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace {

bool cpu_ns(pid_t pid, long long *out)
{
    clockid_t clock;
    if (clock_getcpuclockid(pid, &clock) != 0)
        return false;
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return false;
    *out = ts.tv_sec * 1000000000LL + ts.tv_nsec;
    return true;
}

long long wall_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

bool log_has(const char *path, const std::string &word)
{
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        if (line.compare(0, word.size(), word) == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "cpu") == 0) {
        long long cpu = 0;
        if (!cpu_ns(pid_t(std::atol(argv[2])), &cpu))
            return 1;
        std::printf("%lld\n", cpu);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "idle") == 0) {
        const pid_t pid = pid_t(std::atol(argv[2]));
        const long long quiet_ms = std::atoll(argv[3]);
        const char *log = argc >= 6 ? argv[4] : nullptr;
        const std::string word = argc >= 6 ? argv[5] : "";
        constexpr long long SLICE_MS = 20;
        constexpr long long BUSY_NS = SLICE_MS * 1000000 / 20;  // 5 %
        long long last = 0;
        if (!cpu_ns(pid, &last))
            return 1;
        long long busy_end = wall_ms();
        long long busy_cpu = last;
        bool seen = log == nullptr;
        for (;;) {
            const timespec slice{0, SLICE_MS * 1000000};
            nanosleep(&slice, nullptr);
            long long now_cpu = 0;
            if (!cpu_ns(pid, &now_cpu))
                return 1;
            const long long now = wall_ms();
            if (now_cpu - last > BUSY_NS) {
                busy_end = now;
                busy_cpu = now_cpu;
            }
            last = now_cpu;
            if (!seen)
                seen = log_has(log, word);
            if (seen && now - busy_end >= quiet_ms)
                break;
        }
        std::printf("%lld %lld\n", busy_end, busy_cpu);
        return 0;
    }
    std::fprintf(stderr, "usage: proc_clock cpu PID | proc_clock idle PID QUIET_MS [LOG WORD]\n");
    return 2;
}
