// Windows print queues as printers (printer:NAME): the lines go as RAW jobs through the
// spooler, named after the command. A job is handed to the spooler when the channel closes,
// and each time the operator is asked for a key, so that a line fed in interactive mode
// prints at once. A job counts as confirmed only when the spooler has taken its end;
// taking the end is bounded in time like any other hand-over.
#include "printer_kinds.h"
#include "printer_settings.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace platform {

namespace {

constexpr std::uint16_t kQueueNotFound = 2;
constexpr char kDocumentName[] = "zeltro";
constexpr char kRawData[] = "RAW";
constexpr const char* kDefaultMark = " (default)";

// Runs call on a thread of its own and waits for it until the deadline at most. Returns
// its result, or false with `timed_out` set when it has not ended in time (it is left to
// end on its own; the process does not wait for it).
template <typename Call>
bool call_within(Deadline deadline, bool& timed_out, Call call) {
    auto done = std::make_shared<std::promise<std::pair<bool, DWORD>>>();
    std::future<std::pair<bool, DWORD>> result = done->get_future();
    std::thread([done, call]() {
        const bool ok = call();
        done->set_value({ok, ok ? 0 : GetLastError()});
    }).detach();
    timed_out = result.wait_for(std::chrono::milliseconds(printer_ms_left(deadline))) != std::future_status::ready;
    if (timed_out) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    const std::pair<bool, DWORD> outcome = result.get();
    SetLastError(outcome.second);
    return outcome.first;
}

class QueuePrinter final : public PrinterKind {
public:
    QueuePrinter(std::string name, HANDLE printer) : name_(std::move(name)), printer_(printer) {}
    ~QueuePrinter() override {
        if (printer_ != nullptr && !abandoned_) ClosePrinter(printer_);
    }
    QueuePrinter(const QueuePrinter&) = delete;
    QueuePrinter& operator=(const QueuePrinter&) = delete;

    // Starts a RAW job. False with error_ set when the spooler refuses it.
    bool start_job() {
        DOC_INFO_1A document{};
        document.pDocName = const_cast<char*>(kDocumentName);
        document.pDatatype = const_cast<char*>(kRawData);
        if (StartDocPrinterA(printer_, 1, reinterpret_cast<BYTE*>(&document)) == 0) {
            error_ = GetLastError();
            return false;
        }
        in_job_ = true;
        job_bytes_ = 0;
        return true;
    }

    bool buffered() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, Deadline /*deadline*/) override {
        if (lost_ || (!in_job_ && !start_job())) {
            lost_ = true;
            return 0;
        }
        DWORD written = 0;
        if (WritePrinter(printer_, const_cast<char*>(bytes), static_cast<DWORD>(size), &written) == 0) {
            error_ = GetLastError();
            lost_ = true;
        } else if (written < size) {
            error_ = ERROR_WRITE_FAULT;
        }
        job_bytes_ += written;
        return written;
    }

    bool lost() override { return lost_; }

    // The bytes of the jobs the spooler took since the queue was opened or reopened.
    std::optional<std::uint64_t> confirmed() const override { return confirmed_; }

    // A new handle on the queue; the job the spooler dropped is given up, and the channel
    // starts the next one with every line it did not confirm.
    bool reopen(Deadline /*deadline*/) override {
        if (abandoned_) return false;
        if (in_job_) AbortPrinter(printer_);
        ClosePrinter(printer_);
        printer_ = nullptr;
        in_job_ = false;
        job_bytes_ = 0;
        confirmed_ = 0;
        if (OpenPrinterA(const_cast<char*>(name_.c_str()), &printer_, nullptr) == 0) {
            error_ = GetLastError();
            printer_ = nullptr;
            abandoned_ = true; // nothing left to close
            return false;
        }
        lost_ = false;
        return true;
    }

    void settle(Deadline deadline) override {
        if (in_job_ && job_bytes_ > 0) end_job(deadline);
    }

    bool finish(Deadline deadline) override {
        if (lost_ || abandoned_) return false;
        if (!in_job_) return true;
        if (job_bytes_ == 0) { // nothing to print: no empty job
            AbortPrinter(printer_);
            in_job_ = false;
            return true;
        }
        return end_job(deadline);
    }

    // The console's control handler: the lines fed so far end the job, so that they print.
    void hand_over_from_signal(const char* bytes, std::size_t size) override {
        const Deadline deadline = printer_now_ms() + printer_stall_limit_ms();
        if (size > 0) send(bytes, size, deadline);
        if (!lost_ && !abandoned_) finish(deadline);
    }

    std::string reason() const override {
        if (error_ == ERROR_TIMEOUT) return "the print spooler did not take the job in time";
        return system_error_text(error_);
    }

private:
    // Hands the job to the spooler. True when it took it.
    bool end_job(Deadline deadline) {
        bool timed_out = false;
        HANDLE printer = printer_;
        const bool ended = call_within(deadline, timed_out, [printer]() { return EndDocPrinter(printer) != 0; });
        in_job_ = false;
        if (ended) {
            confirmed_ += job_bytes_;
            job_bytes_ = 0;
            return true;
        }
        error_ = GetLastError();
        lost_ = true;
        // A spooler call still running keeps the handle: it must not be closed under it.
        abandoned_ = timed_out;
        return false;
    }

    std::string name_;
    HANDLE printer_;
    bool in_job_ = false;
    bool lost_ = false;
    bool abandoned_ = false;
    std::uint64_t job_bytes_ = 0;
    std::uint64_t confirmed_ = 0;
    DWORD error_ = 0;
};

std::string default_queue() {
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    if (size == 0) return {};
    std::string name(size, '\0');
    if (GetDefaultPrinterA(name.data(), &size) == 0) return {};
    name.resize(name.find('\0'));
    return name;
}

} // namespace

// The spooler answers at once on Windows; a queue shared by another computer may take
// longer, which the system's own time-outs bound.
PrinterOpening open_queue_printer(const PrinterAddress& address, Deadline /*deadline*/) {
    PrinterOpening opening;
    HANDLE printer = nullptr;
    if (OpenPrinterA(const_cast<char*>(address.name.c_str()), &printer, nullptr) == 0) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_INVALID_PRINTER_NAME;
        opening.status = missing ? kQueueNotFound : status_of_open_error(error);
        opening.reason = missing ? "no such print queue" : system_error_text(error);
        opening.hint = missing ? PrinterHint::check_printer : PrinterHint::check_permissions;
        return opening;
    }
    auto queue = std::make_unique<QueuePrinter>(address.name, printer);
    if (!queue->start_job()) {
        opening.status = status_of_open_error(GetLastError());
        opening.reason = queue->reason();
        return opening;
    }
    opening.kind = std::move(queue);
    return opening;
}

std::vector<std::string> print_queue_names(std::size_t most) {
    constexpr DWORD kWhere = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD size = 0;
    DWORD count = 0;
    EnumPrintersA(kWhere, nullptr, 4, nullptr, 0, &size, &count);
    std::vector<std::string> names;
    if (size == 0) return names;
    std::vector<BYTE> buffer(size);
    if (EnumPrintersA(kWhere, nullptr, 4, buffer.data(), size, &size, &count) == 0) return names;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    const std::string marked = default_queue();
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName == nullptr) continue;
        std::string name = printers[i].pPrinterName;
        if (name != marked) {
            names.push_back(std::move(name));
        } else {
            names.insert(names.begin(), name + kDefaultMark); // the default one first, whatever the cut
        }
    }
    if (names.size() > most) names.resize(most);
    return names;
}

} // namespace platform
