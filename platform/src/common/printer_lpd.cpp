// LPD print servers (lpd://HOST[:PORT]/QUEUE), the same on every system over the system's
// socket calls (socket_shim.h). The lines fed are held here and go to the server as one job:
// at the end of a counted run, and before each key the operator is asked for (so that in
// interactive use each line is a job of its own, sent at its Enter). The job's lines count
// once the server has answered 0 to the end of its data file; any other answer, a closed or
// reset connection, or no answer within the bound loses the job: its lines stay held, the
// next line is refused, and the line after the operator's Retry goes out with them in a new
// job, once. No stream mode: a job whose data file size is left open is confirmed by nothing.
//
// The connection comes from an ordinary port: print servers that insist on a reserved source
// port (below 1024, which only the administrator may bind) refuse the job and must be told
// to accept others (cups-lpd does; for lpd of BSD and LPRng see their "reserved port" setting).
#include "common/lpd_protocol.h"
#include "common/printer_address.h"
#include "common/printer_kind.h"
#include "common/socket_shim.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kLongestName = 31;
constexpr std::string_view kJobName = "zeltro";
constexpr std::string_view kUnknownHost = "localhost";
// What each step of the job hands over, as a refusal names it.
constexpr std::array<std::string_view, 5> kStepNames = {
    "the queue", "the control file", "the control file", "the data file", "the data file",
};
// The user's name, in the variables of the systems' shells in turn.
constexpr std::array<const char*, 3> kUserVariables = {"USER", "LOGNAME", "USERNAME"};

std::string user_name() {
    for (const char* variable : kUserVariables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return lpd_safe_name(value, kLongestName, kJobName);
    }
    return std::string(kJobName);
}

// One connection to the server for one job.
class Exchange {
public:
    explicit Exchange(SocketId socket) : socket_(socket) {}
    ~Exchange() { socket_close(socket_); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Sends every byte before the deadline; false with the reason otherwise.
    bool send_all(const std::string& bytes, Deadline deadline) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            int error = 0;
            const long n = socket_send(socket_, bytes.data() + sent, bytes.size() - sent, error);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (!may_go_on(n < 0 ? socket_fault(error) : SocketFault::other, error, SocketWait::writable, deadline,
                           "the print server took nothing more in time")) {
                return false;
            }
        }
        return true;
    }

    // Waits for the server's answer byte before the deadline: true when it is 0; false with
    // the reason otherwise (another answer, the connection closed or broken, no answer).
    bool accepted(std::string_view what, Deadline deadline) {
        for (;;) {
            char answer = 0;
            int error = 0;
            const long n = socket_receive(socket_, &answer, 1, error);
            if (n == 1) {
                if (answer == 0) return true;
                reason_ = std::string("the print server refused ") + std::string(what) + " (answer " +
                          std::to_string(static_cast<unsigned char>(answer)) + ")";
                return false;
            }
            if (n == 0) {
                reason_ = "the print server closed the connection before it took " + std::string(what);
                return false;
            }
            if (!may_go_on(socket_fault(error), error, SocketWait::readable, deadline,
                           "the print server did not answer in time")) {
                return false;
            }
        }
    }

    // Our side ends: the server has the job.
    void end() { socket_shut_down(socket_); }

    const std::string& reason() const { return reason_; }

private:
    // After a send or receive that did nothing: true once the socket is ready again (or a
    // signal interrupted the call), false with the reason when the connection is broken or
    // the deadline has passed.
    bool may_go_on(SocketFault fault, int error, SocketWait what, Deadline deadline, std::string_view too_late) {
        if (fault == SocketFault::interrupted) return true;
        if (fault != SocketFault::would_block) {
            reason_ = socket_error_text(error);
            return false;
        }
        const int left = printer_ms_left(deadline);
        if (left == 0) {
            reason_ = std::string(too_late);
            return false;
        }
        socket_wait(socket_, what, left);
        return true;
    }

    SocketId socket_;
    std::string reason_;
};

class LpdPrinter final : public PrinterKind {
public:
    LpdPrinter(PrinterAddress address, LpdJob job) : address_(std::move(address)), job_(std::move(job)) {}

    bool buffered() const override { return false; }

    // Held for the job; a lost job refuses the line until reopen().
    std::size_t send(const char* bytes, std::size_t size, StallBound& /*bound*/) override {
        if (lost_) return 0;
        held_.append(bytes, size);
        return size;
    }

    bool lost() override { return lost_; }

    // The lines of the jobs the server took since the last reopen(). What it did not take
    // the channel keeps, and sends again first after reopen(), into the next job.
    std::optional<std::uint64_t> confirmed() const override { return confirmed_; }

    // A new job starts empty: the channel hands it the lost job's lines first.
    bool reopen(Deadline /*deadline*/) override {
        lost_ = false;
        held_.clear();
        confirmed_ = 0;
        return true;
    }

    void settle(Deadline deadline) override {
        if (!lost_ && !held_.empty()) lost_ = !send_job(deadline);
    }

    // The held lines go out as one job.
    bool finish(StallBound& bound) override { return held_.empty() || send_job(bound.deadline()); }

    // The job is a conversation with the server: the main flow sends it after a signal.
    bool finishes_after_signal() const override { return true; }

    std::string reason() const override { return reason_; }

private:
    // Sends the held lines as a new job; each connection, send and answer waits as long as
    // the deadline leaves now. True when the server took the job: the lines are done with.
    bool send_job(Deadline deadline) {
        const Deadline span = (std::max<Deadline>)(deadline - printer_now_ms(), 1);
        const auto bound = [span] { return printer_now_ms() + span; };
        job_.number = lpd_next_job_number(job_.number);
        PrinterConnection made = connect_printer(address_.name, address_.port, bound());
        if (made.socket == kNoSocket) {
            reason_ = std::move(made.reason);
            return false;
        }
        Exchange exchange(made.socket);
        const std::vector<LpdStep> steps = lpd_job_steps(job_, held_);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!exchange.send_all(steps[i].bytes, bound()) || !exchange.accepted(kStepNames.at(i), bound())) {
                reason_ = exchange.reason();
                return false;
            }
        }
        exchange.end();
        confirmed_ += held_.size();
        held_.clear();
        return true;
    }

    PrinterAddress address_;
    LpdJob job_;
    std::string held_;            // the lines of the job the server has not taken yet
    std::uint64_t confirmed_ = 0; // bytes of the jobs it took since the last open
    bool lost_ = false;           // the last job was not taken: the next line is refused
    std::string reason_;
};

} // namespace

PrinterOpening open_lpd_printer(const PrinterAddress& address, Deadline deadline) {
    // The server is reached once at start-up, so that one that is not there is said at once.
    PrinterConnection made = connect_printer(address.name, address.port, deadline);
    if (made.socket == kNoSocket) return failed_opening(std::move(made));
    socket_close(made.socket);
    PrinterOpening opening;
    LpdJob job;
    job.queue = address.path;
    job.host = lpd_safe_name(socket_host_name(), kLongestName, kUnknownHost);
    job.user = user_name();
    job.name = std::string(kJobName);
    // Two runs on one computer use different job numbers (servers name the job's files by
    // number and host); the first job takes the number after this one.
    job.number = static_cast<int>(printer_now_ms() % (kLpdHighestJob + 1));
    opening.kind = std::make_unique<LpdPrinter>(address, std::move(job));
    return opening;
}

} // namespace platform
