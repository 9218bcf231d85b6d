// Whole-process figures of the zeltro command, run in a pseudo-terminal read by libvterm:
//   - a counted feed of 32767 lines into /dev/null beside shell pipelines writing the same
//     bytes and a C loop making one write() per line (wall time, processor time, the feed
//     ratio per line and over whole runs, system calls per line under strace -c -f);
//   - processor time used while the interactive mode waits 5 s for a key;
//   - time from start to the end of the usage screen;
//   - start-up: a one-line run beside a C program that opens the terminal, sets raw mode,
//     writes one line and restores it, and the shared libraries the process has loaded
//     while it waits for a key (/proc/PID/maps).
//   - with "net" alone: a counted feed of 32767 lines to a network printer (a loopback
//     reader that reads at once) beside a C program making one write() per line on a plain
//     TCP connection, with and without TCP_NODELAY, the runs taking turns; system calls per
//     line under strace -c -f.
// Usage: zeltro_pty_bench [path-to-zeltro] [runs] [feed|net]
// (with "feed", only the feed ratio, the runs of zeltro and the C loop taking turns)
#include <support/temp_dir.h>
#include <support/terminal.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kLines = 32767;
constexpr support::Millis kLongWait{120000};

std::string g_zeltro = ZELTRO_BINARY;

struct Timing {
    double wall = 0; // seconds from spawn to exit
    double cpu = 0;  // user + system seconds of the process (and its children)
    int exit_code = -1;
};

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

// A program with its arguments and the printer set in ZELTRO_PRN.
support::SpawnOptions zeltro_options(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& printer) {
    support::SpawnOptions options;
    options.program = program;
    options.args = args;
    options.env = {"ZELTRO_PRN=" + printer};
    return options;
}

// The moment a process ends, taken by a thread blocked on the process's pidfd, which becomes
// readable as the process exits. The terminal notices an exit only between its reads, which
// wait up to 20 ms each for output: a program that writes nothing at its end (the C loop)
// would be timed up to 20 ms late, in steps of 20 ms.
class ExitClock {
public:
    explicit ExitClock(pid_t pid) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return;
        waiter_ = std::thread([fd, ended = ended_] {
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
            ended->set_value(Clock::now());
            ::close(fd);
        });
    }
    // A process that never ended (the run timed out) leaves its waiter behind.
    ~ExitClock() {
        if (waiter_.joinable()) waiter_.detach();
    }
    ExitClock(const ExitClock&) = delete;
    ExitClock& operator=(const ExitClock&) = delete;

    // When the process, which has ended, ended; `fallback` (the moment its end was noticed)
    // without a pidfd.
    Clock::time_point end(Clock::time_point fallback) {
        if (!waiter_.joinable()) return fallback;
        waiter_.join();
        return ended_->get_future().get();
    }

private:
    std::shared_ptr<std::promise<Clock::time_point>> ended_ = std::make_shared<std::promise<Clock::time_point>>();
    std::thread waiter_;
};

// Runs a program in an 80 x 25 pseudo-terminal until it exits.
Timing run(const std::string& program, const std::vector<std::string>& args, const std::string& printer) {
    support::Terminal term(25, 80);
    const auto start = Clock::now();
    if (!term.spawn(zeltro_options(program, args, printer))) return {};
    ExitClock exit_clock(term.pid());
    const bool ended = term.wait_for_exit(kLongWait);
    Timing t;
    t.wall = Seconds((ended ? exit_clock.end(Clock::now()) : Clock::now()) - start).count();
    t.cpu = seconds(term.usage().ru_utime) + seconds(term.usage().ru_stime);
    t.exit_code = term.exit_code();
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Summary {
    double wall, cpu, min_wall;
};

Summary repeat_run(int runs, const std::string& program, const std::vector<std::string>& args,
                   const std::string& printer = "/dev/null") {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        Timing t = run(program, args, printer);
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {median(wall), median(cpu), *std::min_element(wall.begin(), wall.end())};
}

// Calls counted by strace -c -f over one run of zeltro with the given count; -1 when strace
// is missing. Writes and all other calls are counted in two runs, each tracing only its own
// set (--seccomp-bpf): a traced call is slowed many times over, and were the writes traced
// along with the rest, the feeding loop would run slower than it does and look for keys
// (once a millisecond) more often per line than it does untraced. writes receives the
// number of write calls.
long count_calls(int count, const std::string& set, const std::string& name, long& named,
                 const std::string& printer = "/dev/null") {
    const support::TempDir dir("zeltro_pty_bench");
    const std::string out = dir.path("strace");
    run("/usr/bin/strace",
        {"-f", "--seccomp-bpf", "-c", "-o", out, "-e", "trace=" + set, g_zeltro, std::to_string(count)}, printer);
    std::ifstream in(out);
    std::string line;
    long total = -1;
    named = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.size() >= 5 && f.back() == name) named = std::stol(f[3]);
        if (f.size() >= 4 && f.back() == "total") total = std::stol(f[3]);
    }
    return total;
}

long syscalls(int count, long& writes, long& polls) {
    if (access("/usr/bin/strace", X_OK) != 0) return -1;
    const long others = count_calls(count, "!write", "poll", polls);
    const long write_calls = count_calls(count, "write", "write", writes);
    return others < 0 || write_calls < 0 ? -1 : others + write_calls;
}

// Processor time (ns) the waiting interactive mode uses over wait_for.
long long idle_cpu_ns(support::Millis wait_for) {
    support::Terminal term(25, 80);
    if (!term.spawn(zeltro_options(g_zeltro, {"/I"}, "/dev/null"))) return -1;
    if (!term.wait_for_text("Righe avanzate: 0")) return -1;
    auto read_ns = [&] {
        std::ifstream in("/proc/" + std::to_string(term.pid()) + "/schedstat");
        long long ns = -1;
        in >> ns;
        return ns;
    };
    const long long before = read_ns();
    term.pump(wait_for);
    const long long after = read_ns();
    term.send("\x1b");
    term.wait_for_exit();
    return after - before;
}

// The shared objects mapped into the waiting interactive mode, by file name.
std::vector<std::string> loaded_libraries() {
    support::Terminal term(25, 80);
    if (!term.spawn(zeltro_options(g_zeltro, {"/I"}, "/dev/null"))) return {};
    std::vector<std::string> names;
    if (term.wait_for_text("Righe avanzate: 0")) {
        std::ifstream maps("/proc/" + std::to_string(term.pid()) + "/maps");
        for (std::string line; std::getline(maps, line);) {
            const std::size_t slash = line.rfind('/');
            const std::string name = slash == std::string::npos ? "" : line.substr(slash + 1);
            const bool library = name.find(".so") != std::string::npos && name.rfind("ld-linux", 0) != 0;
            if (library && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    term.send("\x1b");
    term.wait_for_exit();
    return names;
}

// The feed ratio alone, the four runs taking turns so that a change in the machine's load
// falls on both programs alike: zeltro and the C loop feeding 32767 lines and 1 line.
void feed_ratio_only(int runs) {
    struct Side {
        std::vector<double> wall, cpu;
        void add(const Timing& t) {
            wall.push_back(t.wall);
            cpu.push_back(t.cpu);
        }
    };
    Side zeltro_many, zeltro_one, loop_many, loop_one;
    const std::string many = std::to_string(kLines);
    for (int i = 0; i < runs; ++i) {
        zeltro_many.add(run(g_zeltro, {many}, "/dev/null"));
        loop_many.add(run(WRITE_LOOP_BINARY, {many, "/dev/null"}, "/dev/null"));
        zeltro_one.add(run(g_zeltro, {"1"}, "/dev/null"));
        loop_one.add(run(WRITE_LOOP_BINARY, {"1", "/dev/null"}, "/dev/null"));
    }
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const auto show = [&](const char* name, const Side& s) {
        std::printf("  %-14s wall median %7.2f ms (best %7.2f, worst %7.2f)  cpu median %7.2f ms (best %7.2f)\n", name,
                    median(s.wall) * 1e3, best(s.wall) * 1e3, *std::max_element(s.wall.begin(), s.wall.end()) * 1e3,
                    median(s.cpu) * 1e3, best(s.cpu) * 1e3);
    };
    std::printf("Feed ratio, %d runs of each in turn, into /dev/null:\n", runs);
    show("zeltro 32767", zeltro_many);
    show("C loop 32767", loop_many);
    show("zeltro 1", zeltro_one);
    show("C loop 1", loop_one);
    const auto per_line = [](double many_s, double one_s) { return (many_s - one_s) / (kLines - 1) * 1e6; };
    std::printf("  per line: zeltro %.3f us, C loop %.3f us (wall medians); cpu %.3f us against %.3f us (medians),"
                " %.3f us against %.3f us (best)\n",
                per_line(median(zeltro_many.wall), median(zeltro_one.wall)),
                per_line(median(loop_many.wall), median(loop_one.wall)),
                per_line(median(zeltro_many.cpu), median(zeltro_one.cpu)),
                per_line(median(loop_many.cpu), median(loop_one.cpu)),
                per_line(best(zeltro_many.cpu), best(zeltro_one.cpu)),
                per_line(best(loop_many.cpu), best(loop_one.cpu)));
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i)
        ratios.push_back(zeltro_many.wall[static_cast<std::size_t>(i)] / loop_many.wall[static_cast<std::size_t>(i)]);
    std::printf("  feed ratio, whole runs: medians %.2f, best runs %.2f; run by run %.2f to %.2f"
                " (goal: within 1.2)\n",
                median(zeltro_many.wall) / median(loop_many.wall), best(zeltro_many.wall) / best(loop_many.wall),
                best(ratios), *std::max_element(ratios.begin(), ratios.end()));
}

// A network printer on a loopback port that reads everything at once, and closes each
// connection once the sender has ended its stream.
class LoopbackReader {
public:
    LoopbackReader() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        worker_ = std::thread([this] { serve(); });
    }
    ~LoopbackReader() {
        stop_ = true;
        worker_.join();
        ::close(listener_);
    }
    LoopbackReader(const LoopbackReader&) = delete;
    LoopbackReader& operator=(const LoopbackReader&) = delete;

    int port() const { return port_; }
    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    // Bytes read on the last connection that ended.
    long long last_bytes() const { return last_bytes_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            char chunk[65536];
            long long bytes = 0;
            for (ssize_t n; (n = ::read(connection, chunk, sizeof chunk)) > 0;) bytes += n;
            last_bytes_ = bytes;
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> last_bytes_{0};
    std::thread worker_;
};

// A counted feed to a network printer beside the C program on a plain TCP connection, the
// runs taking turns; then system calls per line.
void feed_network(int runs) {
    LoopbackReader reader;
    const std::string many = std::to_string(kLines);
    const std::string port = std::to_string(reader.port());
    std::vector<double> zeltro_wall, zeltro_cpu, loop_wall, nodelay_wall;
    bool all_arrived = true;
    for (int i = 0; i < runs; ++i) {
        const Timing z = run(g_zeltro, {many}, reader.uri());
        all_arrived = all_arrived && z.exit_code == 0 && reader.last_bytes() == 3LL * kLines;
        zeltro_wall.push_back(z.wall);
        zeltro_cpu.push_back(z.cpu);
        loop_wall.push_back(run(NET_WRITE_LOOP_BINARY, {many, port}, "/dev/null").wall);
        nodelay_wall.push_back(run(NET_WRITE_LOOP_BINARY, {many, port, "nodelay"}, "/dev/null").wall);
    }
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("Counted feed of %d lines to a network printer (loopback reader), %d runs of each in turn:\n", kLines,
                runs);
    std::printf("  zeltro                       wall median %7.2f ms (best %7.2f)  cpu median %7.2f ms%s\n",
                median(zeltro_wall) * 1e3, best(zeltro_wall) * 1e3, median(zeltro_cpu) * 1e3,
                all_arrived ? "" : "  (NOT every run ended with 0 and every byte)");
    std::printf("  C, one write() per line      wall median %7.2f ms (best %7.2f)\n", median(loop_wall) * 1e3,
                best(loop_wall) * 1e3);
    std::printf("  C, the same with TCP_NODELAY wall median %7.2f ms (best %7.2f)\n", median(nodelay_wall) * 1e3,
                best(nodelay_wall) * 1e3);
    std::printf("  zeltro / C: medians %.2f, best runs %.2f (goal: within 1.5)\n",
                median(zeltro_wall) / median(loop_wall), best(zeltro_wall) / best(loop_wall));
    if (access("/usr/bin/strace", X_OK) != 0) {
        std::printf("System calls: strace not found (apt-get install strace)\n");
        return;
    }
    // The sends and the rest in separate runs, as for the device feed.
    long sends_many = 0, sends_one = 0, receives_many = 0, receives_one = 0;
    const long others_many = count_calls(kLines, "!sendto", "recvfrom", receives_many, reader.uri());
    const long others_one = count_calls(1, "!sendto", "recvfrom", receives_one, reader.uri());
    count_calls(kLines, "sendto", "sendto", sends_many, reader.uri());
    count_calls(1, "sendto", "sendto", sends_one, reader.uri());
    const auto per_line = [](long many_calls, long one_call) {
        return static_cast<double>(many_calls - one_call) / (kLines - 1);
    };
    std::printf("  system calls per line (strace -f --seccomp-bpf -c, sends and the rest in separate runs): %.3f"
                " (%.3f sends, %.3f receives, %.3f others)\n",
                per_line(others_many + sends_many, others_one + sends_one), per_line(sends_many, sends_one),
                per_line(receives_many, receives_one),
                per_line(others_many - receives_many, others_one - receives_one));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1) g_zeltro = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (argc > 3 && std::string(argv[3]) == "net") {
        feed_network(runs);
        return 0;
    }
    if (argc > 3 && std::string(argv[3]) == "feed") {
        feed_ratio_only(runs);
        return 0;
    }
    std::printf("zeltro: %s, %d runs each, medians\n\n", g_zeltro.c_str(), runs);

    // 1. Counted feed of 32767 lines into /dev/null.
    const Summary feed = repeat_run(runs, g_zeltro, {std::to_string(kLines)});
    const Summary one = repeat_run(runs, g_zeltro, {"1"});
    const Summary bulk = repeat_run(runs, "/bin/sh", {"-c", "yes \"$(printf '.\\r')\" | head -n 32767 > /dev/null"});
    const Summary per_line =
        repeat_run(runs, "/usr/bin/perl",
                   {"-e", "open(my $f, '>', '/dev/null'); $f->autoflush(1); print $f \".\\r\\n\" for 1..32767"});
    std::printf("Counted feed of %d lines into /dev/null       wall %8.4f s  cpu %8.4f s\n", kLines, feed.wall,
                feed.cpu);
    std::printf("  the same command feeding 1 line (start-up)   wall %8.4f s  cpu %8.4f s\n", one.wall, one.cpu);
    std::printf("  shell pipeline  yes '.\\r' | head -n 32767    wall %8.4f s  cpu %8.4f s  (zeltro/pipeline %.1f)\n",
                bulk.wall, bulk.cpu, feed.wall / bulk.wall);
    std::printf("  perl, one write per line (same bytes)        wall %8.4f s  cpu %8.4f s  (zeltro/perl %.2f)\n",
                per_line.wall, per_line.cpu, feed.wall / per_line.wall);
    std::printf("  feeding time per line (32767 minus 1 line)   %.3f us\n",
                (feed.wall - one.wall) / (kLines - 1) * 1e6);
    const Summary loop = repeat_run(runs, WRITE_LOOP_BINARY, {std::to_string(kLines), "/dev/null"});
    const Summary loop_one = repeat_run(runs, WRITE_LOOP_BINARY, {"1", "/dev/null"});
    const double zeltro_per_line = (feed.wall - one.wall) / (kLines - 1);
    const double loop_per_line = (loop.wall - loop_one.wall) / (kLines - 1);
    std::printf("  C loop, one write() per line                 wall %8.4f s  cpu %8.4f s  (%.3f us per line)\n",
                loop.wall, loop.cpu, loop_per_line * 1e6);
    std::printf("  feed ratio: zeltro / C loop per line %.2f, whole runs %.2f (goal: whole runs within 1.2)\n\n",
                zeltro_per_line / loop_per_line, feed.wall / loop.wall);

    // Start-up: one line, against the least a program must do for it.
    const Summary raw_line = repeat_run(runs * 4, RAW_LINE_BINARY, {"/dev/null"});
    const Summary one_line = repeat_run(runs * 4, g_zeltro, {"1"});
    std::printf("One line in a pseudo-terminal: zeltro 1 median %.2f ms, best %.2f ms; C program (terminal, raw mode,"
                " one line, restore) median %.2f ms, best %.2f ms -> %.2f (goal: within 1.5)\n",
                one_line.wall * 1e3, one_line.min_wall * 1e3, raw_line.wall * 1e3, raw_line.min_wall * 1e3,
                one_line.wall / raw_line.wall);
    const std::vector<std::string> libraries = loaded_libraries();
    std::printf("Shared libraries loaded at start (/proc/PID/maps, the dynamic loader aside): %zu:", libraries.size());
    for (const std::string& name : libraries) std::printf(" %s", name.c_str());
    std::printf("\n\n");

    long writes_many = 0, writes_one = 0, polls_many = 0, polls_one = 0;
    const long calls_many = syscalls(kLines, writes_many, polls_many);
    const long calls_one = syscalls(1, writes_one, polls_one);
    if (calls_many >= 0 && calls_one >= 0) {
        const auto per_line = [](long many, long one) { return static_cast<double>(many - one) / (kLines - 1); };
        std::printf("System calls (strace -f --seccomp-bpf -c, writes and the rest in separate runs): %ld for %d lines,"
                    " %ld for 1 line -> %.3f per line (%.3f writes, %.3f polls)\n\n",
                    calls_many, kLines, calls_one, per_line(calls_many, calls_one), per_line(writes_many, writes_one),
                    per_line(polls_many, polls_one));
    } else {
        std::printf("System calls: strace not found (apt-get install strace)\n\n");
    }

    // 2. Interactive mode waiting 5 s for a key.
    const long long idle = idle_cpu_ns(support::Millis(5000));
    std::printf("Interactive mode waiting 5 s for a key: %lld ns of processor time\n\n", idle);

    // 3. Start to the end of the usage screen.
    const Summary usage = repeat_run(runs * 4, g_zeltro, {"/?"});
    std::printf("Start to end of the usage screen (exit):    median %.2f ms, best %.2f ms, cpu %.2f ms\n",
                usage.wall * 1e3, usage.min_wall * 1e3, usage.cpu * 1e3);
    return 0;
}
