// Windows print queues as printers (printer:NAME): the lines go as RAW jobs through the
// spooler, named after the command. A job is handed to the spooler when the channel closes,
// and each time the operator is asked for a key, so that a line fed in interactive mode
// prints at once. A job counts as confirmed only when the spooler has taken its end. Lines
// and ends are handed over on a thread of their own, bounded in time like any other
// hand-over.
#include "printer_kinds.h"
#include "printer_settings.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr std::uint16_t kQueueNotFound = 2;
constexpr std::uint16_t kNoSpooler = 152;    // device not ready
constexpr std::uint16_t kNotAnswering = 152; // device not ready
constexpr char kDocumentName[] = "zeltro";
constexpr char kRawData[] = "RAW";
constexpr const char* kDefaultMark = " (default)";

// The spooler's functions, taken from winspool.drv when a print queue is first used: a
// program that never prints to a queue never loads it (under Wine, loading it asks the CUPS
// scheduler for its queues, which a stuck scheduler would never answer).
struct SpoolerApi {
    decltype(&::OpenPrinterA) open = nullptr;
    decltype(&::ClosePrinter) close = nullptr;
    decltype(&::StartDocPrinterA) start_doc = nullptr;
    decltype(&::WritePrinter) write = nullptr;
    decltype(&::EndDocPrinter) end_doc = nullptr;
    decltype(&::AbortPrinter) abort = nullptr;
    decltype(&::EnumPrintersA) enumerate = nullptr;
    decltype(&::GetDefaultPrinterA) default_printer = nullptr;
};

template <typename Function>
bool take(HMODULE module, const char* name, Function& function) {
    // Through the generic function pointer type, which converts to any other without a warning.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return function != nullptr;
}

// The spooler, or nullptr when the system has none.
const SpoolerApi* spooler_api() {
    static const SpoolerApi* const api = []() -> const SpoolerApi* {
        static SpoolerApi loaded;
        HMODULE module = LoadLibraryA("winspool.drv");
        if (module == nullptr) return nullptr;
        const bool complete =
            take(module, "OpenPrinterA", loaded.open) && take(module, "ClosePrinter", loaded.close) &&
            take(module, "StartDocPrinterA", loaded.start_doc) && take(module, "WritePrinter", loaded.write) &&
            take(module, "EndDocPrinter", loaded.end_doc) && take(module, "AbortPrinter", loaded.abort) &&
            take(module, "EnumPrintersA", loaded.enumerate) &&
            take(module, "GetDefaultPrinterA", loaded.default_printer);
        return complete ? &loaded : nullptr;
    }();
    return api;
}

// Spooler calls on a thread of their own, one at a time, each waited for until a deadline:
// a call that has not returned by then (a queue that prints straight to a stuck printer) is
// given up on, and the thread takes no other until it has returned.
class SpoolerThread {
public:
    SpoolerThread() : state_(std::make_shared<State>()) {
        std::thread([state = state_] { serve(*state); }).detach();
    }
    ~SpoolerThread() {
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->quit = true;
        }
        state_->wake.notify_all();
    }
    SpoolerThread(const SpoolerThread&) = delete;
    SpoolerThread& operator=(const SpoolerThread&) = delete;

    // Runs call, which answers false with GetLastError() set when it fails. Returns its
    // answer with its error as the last error, or false with ERROR_TIMEOUT when it has not
    // returned by the deadline; the thread stays busy() with it until it does.
    bool run(std::function<bool()> call, Deadline deadline) {
        State& s = *state_;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.done) {
            SetLastError(ERROR_TIMEOUT); // still busy with a call given up on
            return false;
        }
        s.call = std::move(call);
        s.pending = true;
        s.done = false;
        s.wake.notify_all();
        if (!s.wake.wait_for(lock, std::chrono::milliseconds(printer_ms_left(deadline)), [&s] { return s.done; })) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        SetLastError(s.error);
        return s.answer;
    }

    // True while a call given up on still runs: the spooler is not answering.
    bool busy() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return !state_->done;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<bool()> call;
        bool pending = false;
        bool done = true;
        bool answer = false;
        DWORD error = 0;
        bool quit = false;
    };

    static void serve(State& s) {
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            s.wake.wait(lock, [&s] { return s.pending || s.quit; });
            if (!s.pending) return;
            const std::function<bool()> call = std::move(s.call);
            s.pending = false;
            lock.unlock();
            const bool answer = call();
            const DWORD error = answer ? 0 : GetLastError();
            lock.lock();
            s.answer = answer;
            s.error = error;
            s.done = true;
            s.wake.notify_all();
        }
    }

    std::shared_ptr<State> state_;
};

class QueuePrinter final : public PrinterKind {
public:
    QueuePrinter(const SpoolerApi& api, std::string name, HANDLE printer)
        : api_(api), name_(std::move(name)), printer_(printer) {}
    ~QueuePrinter() override {
        // A handle a call still uses is left to it.
        if (printer_ != nullptr && !spooler_->busy()) api_.close(printer_);
    }
    QueuePrinter(const QueuePrinter&) = delete;
    QueuePrinter& operator=(const QueuePrinter&) = delete;

    // Starts a RAW job. False with error_ set when the spooler refuses it or does not answer.
    bool start_job(Deadline deadline) {
        const auto start_doc = api_.start_doc;
        HANDLE printer = printer_;
        const bool started = call(
            [start_doc, printer] {
                DOC_INFO_1A document{};
                document.pDocName = const_cast<char*>(kDocumentName);
                document.pDatatype = const_cast<char*>(kRawData);
                return start_doc(printer, 1, reinterpret_cast<BYTE*>(&document)) != 0;
            },
            deadline);
        if (!started) return false;
        in_job_ = true;
        job_bytes_ = 0;
        return true;
    }

    bool buffered() const override { return false; }

    // The bytes are copied for the spooler's thread: a call given up on may still read them.
    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        const Deadline deadline = bound.deadline(); // each line reaches the spooler: waits are the rule
        if (lost_ || (!in_job_ && !start_job(deadline))) {
            lost_ = true;
            return 0;
        }
        auto data = std::make_shared<std::string>(bytes, size);
        auto written = std::make_shared<DWORD>(0);
        const auto write = api_.write;
        HANDLE printer = printer_;
        const bool ok = call(
            [write, printer, data, written] {
                return write(printer, data->data(), static_cast<DWORD>(data->size()), written.get()) != 0;
            },
            deadline);
        if (!ok) {
            // Given up on, what the spooler takes is not known: the job goes, the channel
            // starts a new one with every line it did not confirm.
            lost_ = true;
            return 0;
        }
        if (*written < size) error_ = ERROR_WRITE_FAULT;
        job_bytes_ += *written;
        return *written;
    }

    bool lost() override { return lost_; }

    // The bytes of the jobs the spooler took since the queue was opened or reopened.
    std::optional<std::uint64_t> confirmed() const override { return confirmed_; }

    // A new handle on the queue, once the spooler answers again: the old job is deleted, and
    // the channel starts the next one with every line it did not confirm.
    bool reopen(Deadline deadline) override {
        if (spooler_->busy()) {
            error_ = ERROR_TIMEOUT;
            return false;
        }
        const SpoolerApi* api = &api_;
        HANDLE old = printer_;
        const bool in_job = in_job_;
        auto fresh = std::make_shared<HANDLE>(nullptr);
        const std::string name = name_;
        printer_ = nullptr;
        in_job_ = false;
        job_bytes_ = 0;
        confirmed_ = 0;
        if (!call(
                [api, old, in_job, fresh, name] {
                    if (old != nullptr && in_job) api->abort(old);
                    if (old != nullptr) api->close(old);
                    return api->open(const_cast<char*>(name.c_str()), fresh.get(), nullptr) != 0;
                },
                deadline)) {
            return false;
        }
        printer_ = *fresh;
        lost_ = false;
        return true;
    }

    void settle(Deadline deadline) override {
        if (in_job_ && job_bytes_ > 0) end_job(deadline);
    }

    bool finish(StallBound& bound) override {
        const Deadline deadline = bound.deadline();
        if (lost_ || printer_ == nullptr) return false;
        if (!in_job_) return true;
        if (job_bytes_ == 0) { // nothing to print: no empty job
            const auto abort = api_.abort;
            HANDLE printer = printer_;
            in_job_ = false;
            return call([abort, printer] { return abort(printer) != 0; }, deadline);
        }
        return end_job(deadline);
    }

    // The console's control handler: the lines fed so far end the job, so that they print.
    // The channel's buffer is always empty here: a queue takes each line at once.
    void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) override {
        if (lost_) return;
        StallBound bound(printer_stall_limit_ms());
        finish(bound);
    }

    std::string reason() const override {
        if (error_ == ERROR_TIMEOUT) return "the print spooler did not answer in time";
        return system_error_text(error_);
    }

private:
    // A spooler call within the deadline; false with error_ set when it failed or did not
    // answer in time.
    template <typename Call>
    bool call(Call spooler_call, Deadline deadline) {
        if (spooler_->run(spooler_call, deadline)) return true;
        error_ = GetLastError();
        return false;
    }

    // Hands the job to the spooler. True when it took it.
    bool end_job(Deadline deadline) {
        const auto end_doc = api_.end_doc;
        HANDLE printer = printer_;
        in_job_ = false;
        if (!call([end_doc, printer] { return end_doc(printer) != 0; }, deadline)) {
            lost_ = true;
            return false;
        }
        confirmed_ += job_bytes_;
        job_bytes_ = 0;
        return true;
    }

    const SpoolerApi& api_;
    std::string name_;
    HANDLE printer_;
    std::unique_ptr<SpoolerThread> spooler_ = std::make_unique<SpoolerThread>();
    bool in_job_ = false;
    bool lost_ = false;
    std::uint64_t job_bytes_ = 0;
    std::uint64_t confirmed_ = 0;
    DWORD error_ = 0;
};

std::string default_queue(const SpoolerApi& api) {
    DWORD size = 0;
    api.default_printer(nullptr, &size);
    if (size == 0) return {};
    std::string name(size, '\0');
    if (api.default_printer(name.data(), &size) == 0) return {};
    name.resize(name.find('\0'));
    return name;
}

} // namespace

// Opening is not bounded here: the spooler answers at once on Windows, and the system's own
// time-outs bound a queue shared by another computer. (Under Wine, loading the spooler asks
// the CUPS scheduler for its queues, and a scheduler that has stopped holds that.)
PrinterOpening open_queue_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterOpening opening;
    const SpoolerApi* api = spooler_api();
    if (api == nullptr) {
        opening.status = kNoSpooler;
        opening.reason = "this system has no print spooler";
        return opening;
    }
    HANDLE printer = nullptr;
    if (api->open(const_cast<char*>(address.name.c_str()), &printer, nullptr) == 0) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_INVALID_PRINTER_NAME;
        opening.status = missing ? kQueueNotFound : status_of_open_error(error);
        opening.reason = missing ? "no such print queue" : system_error_text(error);
        opening.hint = missing ? PrinterHint::check_printer : PrinterHint::check_permissions;
        return opening;
    }
    auto queue = std::make_unique<QueuePrinter>(*api, address.name, printer);
    if (!queue->start_job(deadline)) {
        const DWORD error = GetLastError();
        opening.status = error == ERROR_TIMEOUT ? kNotAnswering : status_of_open_error(error);
        opening.reason = queue->reason();
        return opening;
    }
    opening.kind = std::move(queue);
    return opening;
}

std::vector<std::string> print_queue_names(std::size_t most) {
    constexpr DWORD kWhere = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    std::vector<std::string> names;
    const SpoolerApi* api = spooler_api();
    if (api == nullptr) return names;
    DWORD size = 0;
    DWORD count = 0;
    api->enumerate(kWhere, nullptr, 4, nullptr, 0, &size, &count);
    if (size == 0) return names;
    std::vector<BYTE> buffer(size);
    if (api->enumerate(kWhere, nullptr, 4, buffer.data(), size, &size, &count) == 0) return names;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    const std::string marked = default_queue(*api);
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

// IPP printers are the spooler's business on Windows, which speaks IPP itself: the printer
// is added in Windows' settings and named as printer:NAME.
PrinterOpening open_ipp_printer(const PrinterAddress& /*address*/, Deadline /*deadline*/) {
    constexpr std::uint16_t kInvalidName = 3;
    PrinterOpening opening;
    opening.status = kInvalidName;
    opening.reason = "Windows reaches IPP printers through its print spooler";
    opening.hint = PrinterHint::use_spooler;
    return opening;
}

} // namespace platform
