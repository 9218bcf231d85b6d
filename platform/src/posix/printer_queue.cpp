// Print queues of the CUPS scheduler through libcups, loaded when a queue is first opened,
// and IPP printers (ipp://, ipps://) the same way: the printer is asked at start-up which
// document formats it takes, and its jobs go out as a queue's do, in the format chosen.
//
// The lines go out as a raw job. Each line is pushed to the scheduler at once, as a chunk of
// the job's document written in one call, and the connection looked at, which makes a dead
// scheduler refuse the very line it missed. A chunk goes out whole or not at all (what a TCP
// connection took in part is finished first next time): a scheduler that stops reading
// (stopped, or too busy) refuses the line with nothing of it sent, and the job goes on where
// it was after Retry. The job under way is looked at on a second connection a few times a
// second, so that a job canceled on the scheduler (by an administrator) refuses the next
// line. The kind confirms the lines of a job once the scheduler has confirmed the job's end;
// the channel keeps the others, and after a lost job sends them again into the new one, so
// nothing is printed twice and nothing is missing. What became of a lost job is asked, never
// assumed: one the scheduler keeps whole is told to the channel, which then sends its lines
// no more; one that will print nothing (canceled before it printed, or canceled now, the
// answer checked) has its lines sent again; one that may have printed a part of its lines
// ends the run unconfirmed, as no count of them can be had. settle() ends the job before the
// operator is asked for a key, so that each line of interactive use prints at once; the
// next line starts a new job.
#include "cups_library.h"
#include "printer_settings.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::uint16_t kNotAvailable = 3;
constexpr std::uint16_t kQueueNotFound = 2;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kDeviceNotReady = 152;
constexpr std::uint16_t kGeneralFailure = 162;
constexpr const char* kJobTitle = "zeltro";
constexpr const char* kQueueResource = "/printers/";
constexpr const char* kJobResource = "/jobs/";
constexpr const char* kLocalHost = "ipp://localhost";
// libcups waits in steps of this many seconds and asks whether to go on after each; the
// answer is the deadline of the operation under way.
constexpr double kWaitStepSeconds = 0.1;
// The reason the scheduler gives for a job whose document has not all arrived.
constexpr std::string_view kIncomingReason = "job-incoming";
// A chunk of a document in chunked encoding: its size in hexadecimal, a line end, the bytes
// and a line end.
constexpr int kHexBase = 16;
constexpr std::size_t kChunkSizeDigits = 16;
constexpr std::string_view kChunkLineEnd = "\r\n";
// Between two tries to start a lost job again at the end.
constexpr int kReopenPauseMs = 100;
// What the scheduler may say while a document is on its way: that it wants the rest.
constexpr std::string_view kInterimAnswer = "HTTP/1.1 100";
// The queues named when the one asked for does not exist.
constexpr std::size_t kQueuesListed = 5;
// How often the job under way is looked at while its lines go out: a job canceled on the
// scheduler refuses a line this long after the cancel at most.
constexpr Deadline kLookAtJobMs = 250;

// The scheduler's refusals of a job: the I/O status and the advice for each.
struct IppStatusRow {
    int ipp;
    std::uint16_t status;
    PrinterHint hint;
};

constexpr std::array<IppStatusRow, 5> kIppStatuses = {{
    {cups::kNotFound, kQueueNotFound, PrinterHint::check_queue},
    {cups::kForbidden, kAccessDenied, PrinterHint::check_permissions},
    {cups::kNotAuthenticated, kAccessDenied, PrinterHint::check_permissions},
    {cups::kNotAuthorized, kAccessDenied, PrinterHint::check_permissions},
    {cups::kNotAcceptingJobs, kDeviceNotReady, PrinterHint::enable_queue},
}};
constexpr IppStatusRow kOtherRefusal = {0, kGeneralFailure, PrinterHint::check_printer};

const IppStatusRow& refusal(int ipp) {
    for (const IppStatusRow& row : kIppStatuses) {
        if (row.ipp == ipp) return row;
    }
    return kOtherRefusal;
}

// ---- Loading libcups ---------------------------------------------------------------------

// Stores the address of `name` into `entry`; false when the library lacks it.
template <typename Function>
bool bind(void* library, const char* name, Function& entry) {
    void* const address = ::dlsym(library, name);
    if (address == nullptr) return false;
    // POSIX guarantees that an object pointer from dlsym converts to the function's type.
    entry = reinterpret_cast<Function>(address); // NOLINT
    return true;
}

bool bind_all(void* so, cups::Library& lib) {
    return bind(so, "cupsServer", lib.cupsServer) && bind(so, "ippPort", lib.ippPort) &&
           bind(so, "cupsEncryption", lib.cupsEncryption) && bind(so, "cupsUser", lib.cupsUser) &&
           bind(so, "httpConnect2", lib.httpConnect2) && bind(so, "httpClose", lib.httpClose) &&
           bind(so, "httpSetTimeout", lib.httpSetTimeout) && bind(so, "httpFlushWrite", lib.httpFlushWrite) &&
           bind(so, "httpGetFd", lib.httpGetFd) && bind(so, "httpIsEncrypted", lib.httpIsEncrypted) &&
           bind(so, "ippNewRequest", lib.ippNewRequest) && bind(so, "ippAddString", lib.ippAddString) &&
           bind(so, "ippAddInteger", lib.ippAddInteger) && bind(so, "ippFindAttribute", lib.ippFindAttribute) &&
           bind(so, "ippGetInteger", lib.ippGetInteger) && bind(so, "ippGetCount", lib.ippGetCount) &&
           bind(so, "ippGetString", lib.ippGetString) && bind(so, "ippDelete", lib.ippDelete) &&
           bind(so, "cupsDoRequest", lib.cupsDoRequest) && bind(so, "cupsLastError", lib.cupsLastError) &&
           bind(so, "cupsLastErrorString", lib.cupsLastErrorString) &&
           bind(so, "cupsStartDocument", lib.cupsStartDocument) &&
           bind(so, "cupsWriteRequestData", lib.cupsWriteRequestData) &&
           bind(so, "cupsFinishDocument", lib.cupsFinishDocument) && bind(so, "cupsGetDests2", lib.cupsGetDests2) &&
           bind(so, "cupsFreeDests", lib.cupsFreeDests) && bind(so, "ippAddBoolean", lib.ippAddBoolean) &&
           bind(so, "cupsSendRequest", lib.cupsSendRequest) && bind(so, "cupsGetResponse", lib.cupsGetResponse);
}

// ---- Names on the scheduler --------------------------------------------------------------

// A queue name as a URI path segment: everything but the unreserved characters encoded.
std::string uri_segment(const std::string& name) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

// ---- The queue as a printer kind --------------------------------------------------------

class QueuePrinter;

// How far a job's document came: cut off, sent whole, or accepted by the scheduler.
enum class Document { partial, sent, accepted };

// What becomes of a job that gets no more of its document: the scheduler prints all its
// lines (kept), none of them (gone), it did not answer (unknown), or it may print or have
// printed a part of them, how many cannot be told (in_part).
enum class JobFate { kept, gone, unknown, in_part };

// Whether the connection can take a line now: it can, the scheduler is not reading, or the
// connection is closed.
enum class Room { some, none, closed };

// A job as the scheduler describes it.
struct JobState {
    bool answered = false;     // the scheduler answered (the job known or not)
    bool found = false;        // it knows the job
    int state = 0;             // job-state
    bool incoming = false;     // it still waits for the job's document
    bool has_document = false; // it holds a document of the job
    bool processed = false;    // it began printing the job at some time

    bool ended() const { return state == cups::kJobCanceled || state == cups::kJobAborted; }

    // Every line of the job prints or has printed: it holds the whole document (as the
    // caller knows) and is waiting, printing or done.
    bool prints_whole(bool document_whole) const {
        const bool waiting_or_done =
            (state >= cups::kJobPending && state <= cups::kJobStopped) || state == cups::kJobCompleted;
        return document_whole && has_document && !incoming && waiting_or_done;
    }

    // Nothing of the job has printed or will: it was canceled or aborted before it began
    // printing.
    bool printed_nothing() const { return ended() && !processed; }
};

} // namespace

// Where a queue's jobs go: the CUPS scheduler's queue, or an IPP printer named by its URI.
struct QueueTarget {
    std::string host; // the server to connect to
    int port = 0;
    int encryption = 0;
    std::string uri;          // the printer-uri of the requests
    std::string resource;     // the path the requests are posted to
    std::string job_resource; // where the state of a job is asked
    std::string format;       // the document format of the job
    std::string who;          // the server, as the reasons name it
    bool scheduler = true;    // the CUPS scheduler (which lists its queues)
};

namespace {

class QueuePrinter final : public PrinterKind {
public:
    QueuePrinter(const cups::Library& lib, std::string queue)
        : lib_(lib), queue_(std::move(queue)), resource_(kQueueResource + uri_segment(queue_)),
          uri_(kLocalHost + resource_) {
        target_.host = lib_.cupsServer();
        target_.port = lib_.ippPort();
        target_.encryption = lib_.cupsEncryption();
        target_.job_resource = kJobResource;
        target_.format = cups::kRawFormat;
        target_.who = "the CUPS scheduler";
    }

    QueuePrinter(const cups::Library& lib, QueueTarget target)
        : lib_(lib), resource_(target.resource), uri_(target.uri), target_(std::move(target)) {}

    ~QueuePrinter() override {
        drop_connection();
        drop_watch();
    }

    QueuePrinter(const QueuePrinter&) = delete;
    QueuePrinter& operator=(const QueuePrinter&) = delete;

    // Connects and starts the first job; the status of the failure, or 0.
    std::uint16_t open(Deadline deadline) { return start_job(deadline); }

    bool buffered() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        if (lost_) {
            reason_ = target_.who + " lost the job";
            return 0;
        }
        const Deadline deadline = bound.deadline(); // each line reaches the scheduler: waits are the rule
        if (job_ == 0 && start_job(deadline) != 0) {
            return 0;
        }
        if (job_dropped(deadline)) {
            reason_ = target_.who + " canceled the job";
            job_lost(Document::partial);
            return 0;
        }
        const Room room = hand_over(bytes, size, deadline);
        if (room == Room::none) {
            // Nothing of the line went out: the job goes on with it after Retry.
            stalled_ = true;
            reason_ = target_.who + " is not reading the job";
            return 0;
        }
        if (room == Room::closed) {
            job_lost(Document::partial);
            return 0;
        }
        stalled_ = false;
        taken_ += size;
        job_copy_.append(bytes, size);
        return size;
    }

    bool lost() override { return lost_; }

    // The bytes of the jobs whose end the scheduler confirmed, since the last open.
    std::optional<std::uint64_t> confirmed() const override { return confirmed_; }

    // The lost job's bytes when the scheduler turned out to keep it.
    std::uint64_t recovered_at_reopen() const override { return recovered_; }

    bool reopen(Deadline deadline) override {
        if (in_part_) {
            return false;
        }
        drop_connection();
        deadline_ = deadline;
        if (connect(deadline) != 0) {
            return false;
        }
        if (abandoned_job_ != 0) {
            // The scheduler is asked what became of the lost job: kept whole, its lines are
            // not sent again; printing nothing, they are. When it cannot tell, nothing is
            // sent: a later try may learn more. One that printed a part ends the run.
            // A job that held no line needs only its cancel.
            const JobFate fate = lost_job_bytes_ > 0 ? abandoned_fate(abandoned_job_, abandoned_document_)
                                                     : cancel_empty_job(abandoned_job_);
            if (fate == JobFate::unknown) {
                reason_ = target_.who + " cannot tell what became of the lost job";
                return false;
            }
            if (fate == JobFate::in_part) {
                in_part_ = true;
                reason_ = target_.who + " may have printed a part of the lost job, and how much cannot be told";
                return false;
            }
            recovered_ = fate == JobFate::kept ? lost_job_bytes_ : 0;
            abandoned_job_ = 0;
        }
        if (start_job(deadline) != 0) {
            return false;
        }
        lost_ = false;
        taken_ = 0;
        confirmed_ = 0;
        return true;
    }

    // A job whose scheduler stopped reading is left open: its lines go on after Retry.
    void settle(Deadline deadline) override {
        if (!lost_ && !stalled_ && job_ != 0 && !job_copy_.empty()) {
            end_job(deadline);
        }
    }

    // The job ends. A job lost before (the channel could not send its lines again) leaves
    // the run unconfirmed, unless it held no line. One lost at its end, its document sent
    // whole, is asked after until the deadline: a scheduler that is being restarted may
    // still keep it once it is back.
    bool finish(StallBound& bound) override {
        const Deadline deadline = bound.deadline();
        bool confirmed = !in_part_ && (!lost_ || lost_job_bytes_ == 0);
        if (!lost_ && job_ != 0 && !job_copy_.empty()) {
            confirmed = end_job(deadline) || lost_job_kept(deadline);
        }
        if (confirmed && !waiting_.empty() && connect(deadline) == 0) {
            confirmed = confirmed_jobs_kept();
        }
        if (job_ != 0) {
            cancel_job(job_); // nothing was fed into it: no empty job is left behind
        }
        drop_connection();
        drop_watch();
        return confirmed;
    }

    // A lost job printed in part: no count of its lines can be had.
    bool run_cannot_go_on() const override { return in_part_; }

    // The lines of confirmed jobs that the scheduler canceled before they printed.
    std::string take_withdrawn() override { return std::exchange(withdrawn_, {}); }

    std::string reason() const override { return reason_; }

    // The advice that fits the last failure to start a job.
    PrinterHint hint() const { return hint_; }

    // libcups ends the job: no signal handler may call it.
    bool finishes_after_signal() const override { return true; }

private:
    // After the job was lost at its end: true when the scheduler, asked again until the
    // deadline, says it keeps the job; false when it dropped it or never says.
    bool lost_job_kept(Deadline deadline) {
        if (abandoned_document_ == Document::partial) return false;
        for (;;) {
            drop_connection();
            if (connect(deadline) == 0) {
                const JobFate fate = abandoned_fate(abandoned_job_, abandoned_document_);
                if (fate != JobFate::unknown) return fate == JobFate::kept;
            }
            if (printer_now_ms() + kReopenPauseMs >= deadline) return false;
            ::poll(nullptr, 0, kReopenPauseMs);
        }
    }

    static int keep_waiting(cups::Http* /*http*/, void* data) {
        return printer_now_ms() < static_cast<QueuePrinter*>(data)->deadline_ ? 1 : 0;
    }

    // A new connection to the scheduler, or nullptr.
    cups::Http* new_connection(Deadline deadline) {
        const std::int64_t left = deadline - printer_now_ms();
        cups::Http* http = lib_.httpConnect2(target_.host.c_str(), target_.port, nullptr, AF_UNSPEC, target_.encryption,
                                             1, left > 0 ? static_cast<int>(left) : 1, &never_cancel_);
        if (http != nullptr) lib_.httpSetTimeout(http, kWaitStepSeconds, keep_waiting, this);
        return http;
    }

    // Connects to the scheduler when not connected. The status of the failure, or 0.
    std::uint16_t connect(Deadline deadline) {
        if (http_ != nullptr) {
            return 0;
        }
        http_ = new_connection(deadline);
        if (http_ == nullptr) {
            reason_ = "cannot reach " + target_.who + " at " + target_.host + ": " + lib_.cupsLastErrorString();
            hint_ = PrinterHint::start_cups;
            return kDeviceNotReady;
        }
        return 0;
    }

    void drop_connection() {
        if (http_ != nullptr) lib_.httpClose(http_);
        http_ = nullptr;
        job_ = 0;
        stalled_ = false;
        pending_.clear();
    }

    void drop_watch() {
        if (watch_ != nullptr) lib_.httpClose(watch_);
        watch_ = nullptr;
    }

    // Looks at the job under way, on a connection of its own, at most every kLookAtJobMs:
    // true when the scheduler has canceled or aborted it meanwhile, so that no more of its
    // lines can print. A look waits kLookAtJobMs at most, within the deadline: no answer
    // says nothing, and a scheduler that is not answering holds the lines up no longer.
    bool job_dropped(Deadline deadline) {
        const Deadline now = printer_now_ms();
        if (now < next_look_) return false;
        next_look_ = now + kLookAtJobMs;
        deadline_ = (std::min)(deadline, now + kLookAtJobMs);
        if (watch_ == nullptr) watch_ = new_connection(deadline_);
        if (watch_ == nullptr) return false;
        const JobState state = job_state(watch_, job_);
        if (!state.answered) drop_watch(); // an answer may still be on its way
        return state.found && state.ended();
    }

    // Waits within the deadline until the connection has room for more of the document:
    // Room::none when the time ran out first, Room::closed when the connection ended.
    Room room_for_line(Deadline deadline) const {
        pollfd connection{lib_.httpGetFd(http_), POLLOUT, 0};
        int ready = ::poll(&connection, 1, 0);
        while (ready == 0 || (ready < 0 && errno == EINTR)) {
            const int left = printer_ms_left(deadline);
            if (left == 0) return Room::none;
            ready = ::poll(&connection, 1, left);
        }
        if (ready < 0 || (connection.revents & (POLLERR | POLLHUP)) != 0) return Room::closed;
        return Room::some;
    }

    cups::Ipp* job_request(int operation, int job) const {
        cups::Ipp* request = lib_.ippNewRequest(operation);
        lib_.ippAddString(request, cups::kOperationGroup, cups::kUriTag, "printer-uri", nullptr, uri_.c_str());
        if (job != 0) lib_.ippAddInteger(request, cups::kOperationGroup, cups::kIntegerTag, "job-id", job);
        lib_.ippAddString(request, cups::kOperationGroup, cups::kNameTag, "requesting-user-name", nullptr,
                          lib_.cupsUser());
        return request;
    }

    // Asks for a new job with a Create-Job request of its own, so that a queue that does not
    // exist answers "not found". The job number, or 0.
    int create_job() {
        cups::Ipp* request = job_request(cups::kCreateJob, 0);
        lib_.ippAddString(request, cups::kOperationGroup, cups::kNameTag, "job-name", nullptr, kJobTitle);
        cups::Ipp* response = lib_.cupsDoRequest(http_, request, resource_.c_str()); // frees the request
        cups::IppAttribute* job = lib_.ippFindAttribute(response, "job-id", cups::kIntegerTag);
        const bool created = lib_.cupsLastError() <= cups::kLastSuccessStatus && job != nullptr;
        const int id = created ? lib_.ippGetInteger(job, 0) : 0;
        lib_.ippDelete(response);
        return id;
    }

    // Opens the job's one document, of the target's format: the HTTP status, 100 when the
    // document may be sent.
    int start_document() {
        if (target_.scheduler) {
            return lib_.cupsStartDocument(http_, queue_.c_str(), job_, kJobTitle, target_.format.c_str(), 1);
        }
        cups::Ipp* request = job_request(cups::kSendDocument, job_);
        lib_.ippAddString(request, cups::kOperationGroup, cups::kNameTag, "document-name", nullptr, kJobTitle);
        lib_.ippAddString(request, cups::kOperationGroup, cups::kMimeTypeTag, "document-format", nullptr,
                          target_.format.c_str());
        lib_.ippAddBoolean(request, cups::kOperationGroup, "last-document", 1);
        const int status = lib_.cupsSendRequest(http_, request, resource_.c_str(), cups::kLengthVariable);
        lib_.ippDelete(request);
        return status;
    }

    // Ends the document and reads the answer: its IPP status.
    int finish_document() {
        if (target_.scheduler) return lib_.cupsFinishDocument(http_, queue_.c_str());
        lib_.ippDelete(lib_.cupsGetResponse(http_, resource_.c_str()));
        return lib_.cupsLastError();
    }

    // Cancels a job that will never be finished, as far as the scheduler still knows it: the
    // scheduler's answer, its IPP status.
    int cancel_job(int job) {
        lib_.ippDelete(lib_.cupsDoRequest(http_, job_request(cups::kCancelJob, job), resource_.c_str()));
        return lib_.cupsLastError();
    }

    // A new job with its document open. The status of the failure, or 0.
    std::uint16_t start_job(Deadline deadline) {
        deadline_ = deadline;
        if (const std::uint16_t status = connect(deadline); status != 0) {
            return status;
        }
        if (!confirmed_jobs_kept()) {
            // The line is refused, and the lines of the canceled job go into the next one.
            lost_ = true;
            return kGeneralFailure;
        }
        job_copy_.clear();
        job_ = create_job();
        if (job_ == 0) {
            const int ipp = lib_.cupsLastError();
            reason_ = ipp == cups::kNotFound && target_.scheduler ? "no such CUPS queue" + queues_listed()
                                                                  : lib_.cupsLastErrorString();
            drop_connection();
            hint_ = refusal(ipp).hint;
            return refusal(ipp).status;
        }
        next_look_ = printer_now_ms() + kLookAtJobMs; // a job just made needs no look
        // The request's own part goes out before the lines, which are written past libcups.
        if (start_document() != cups::kHttpContinue || lib_.httpFlushWrite(http_) < 0) {
            const int ipp = lib_.cupsLastError();
            reason_ = lib_.cupsLastErrorString();
            cancel_job(job_);
            drop_connection();
            hint_ = refusal(ipp).hint;
            return refusal(ipp).status;
        }
        return 0;
    }

    // Writes bytes into the job's document and pushes them to the scheduler. Room::closed
    // when the scheduler did not take them, or has answered or hung up before the document's
    // end: either way the job is gone.
    //
    // On a plain connection the line goes out as a chunk of the document written in one
    // call: a local socket takes such a small write whole or not at all, and of a part a TCP
    // connection took, the rest goes out first next time. So the scheduler gets the document
    // whole up to a line, and a scheduler that stopped reading refuses the line (Room::none)
    // with nothing of it sent. On an encrypted connection libcups writes the chunk, once the
    // connection has room.
    Room hand_over(const char* bytes, std::size_t size, Deadline deadline) {
        deadline_ = deadline;
        Room room = write_pending(deadline);
        if (room != Room::some) return room;
        if (lib_.httpIsEncrypted(http_) != 0) {
            room = room_for_line(deadline);
            if (room != Room::some) return room;
            if (lib_.cupsWriteRequestData(http_, bytes, size) != cups::kHttpContinue ||
                lib_.httpFlushWrite(http_) < 0) {
                reason_ = target_.who + " did not take the line";
                return Room::closed;
            }
        } else {
            pending_ = chunk_of(bytes, size);
            const std::size_t whole = pending_.size();
            room = write_pending(deadline);
            if (room == Room::closed) return room;
            if (room == Room::none && pending_.size() == whole) {
                pending_.clear();
                return room;
            }
        }
        if (!scheduler_waits()) {
            reason_ = target_.who + " closed the connection";
            return Room::closed;
        }
        return Room::some;
    }

    // Bytes as one chunk of a document sent in chunked encoding.
    static std::string chunk_of(const char* bytes, std::size_t size) {
        std::array<char, kChunkSizeDigits> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), size, kHexBase).ptr;
        std::string chunk(digits.data(), end);
        chunk.append(kChunkLineEnd).append(bytes, size).append(kChunkLineEnd);
        return chunk;
    }

    // Writes what is left of the last chunk, within the deadline: Room::none when time ran
    // out first (the rest still waits).
    Room write_pending(Deadline deadline) {
        const int fd = lib_.httpGetFd(http_);
        while (!pending_.empty()) {
            const ssize_t sent = ::send(fd, pending_.data(), pending_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                pending_.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                reason_ = target_.who + " did not take the line";
                return Room::closed;
            }
            const Room room = room_for_line(deadline);
            if (room != Room::some) return room;
        }
        return Room::some;
    }

    // True while the scheduler has neither hung up nor answered: it is still reading the
    // document. Its interim "100 Continue" is no answer.
    bool scheduler_waits() const {
        const int fd = lib_.httpGetFd(http_);
        pollfd connection{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&connection, 1, 0) == 0) {
            return true;
        }
        if ((connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            return false;
        }
        char answer[kInterimAnswer.size()];
        const ssize_t peeked = ::recv(fd, answer, sizeof answer, MSG_PEEK | MSG_DONTWAIT);
        return peeked > 0 && std::string_view(answer, static_cast<std::size_t>(peeked)) ==
                                 kInterimAnswer.substr(0, static_cast<std::size_t>(peeked));
    }

    // The job cannot go on; `document` says how far its document came.
    void job_lost(Document document) {
        abandoned_job_ = job_;
        abandoned_document_ = document;
        lost_job_bytes_ = job_copy_.size();
        job_copy_.clear(); // the channel keeps what the scheduler did not confirm
        recovered_ = 0;    // until a reopen learns that the scheduler kept it
        drop_connection();
        lost_ = true;
    }

    // Ends the job's document and asks the scheduler for the job's state. True when the
    // scheduler holds the job to print or has printed it: its lines are then confirmed.
    // Otherwise the job counts as lost.
    bool end_job(Deadline deadline) {
        deadline_ = deadline;
        if (write_pending(deadline) != Room::some || room_for_line(deadline) != Room::some) {
            // The document's end did not go out.
            reason_ = target_.who + " did not take the end of the job";
            job_lost(Document::partial);
            return false;
        }
        const bool accepted = finish_document() <= cups::kLastSuccessStatus;
        const JobState state = job_state(http_, job_);
        if (accepted && keeps_accepted(state)) {
            if (state.found && !state.processed) waiting_.push_back({job_, std::move(job_copy_)});
            job_copy_.clear();
            job_ = 0;
            confirmed_ = taken_;
            return true;
        }
        reason_ = target_.who + " did not confirm the end of the job";
        // Even without an answer the document may have arrived whole.
        job_lost(accepted ? Document::accepted : Document::sent);
        return false;
    }

    // Looks at the jobs of this run whose end the scheduler confirmed before they began
    // printing: false when one of them has been canceled or aborted since, before it printed
    // (an administrator's cancel), so that lines counted as fed will never print. Their
    // lines are handed back to the channel (take_withdrawn), which sends them again into
    // the next job. Jobs that began printing are no longer looked at; no answer says nothing.
    bool confirmed_jobs_kept() {
        bool kept = true;
        for (auto job = waiting_.begin(); job != waiting_.end();) {
            const JobState state = job_state(http_, job->id);
            if (!state.answered) return kept;
            if (state.found && state.printed_nothing()) {
                reason_ = target_.who + " canceled job " + std::to_string(job->id) +
                          " before it printed, though it had confirmed the job's lines";
                withdrawn_ += job->lines;
                kept = false;
                job = waiting_.erase(job);
                continue;
            }
            job = state.found && !state.processed ? job + 1 : waiting_.erase(job);
        }
        return kept;
    }

    // True when the scheduler prints every line of a job whose document it accepted. A job it
    // no longer knows counts as printed (a scheduler that keeps no history forgets a job once
    // it is done).
    static bool keeps_accepted(const JobState& state) {
        return state.answered && (!state.found || state.prints_whole(true));
    }

    // What the scheduler says of a job, on the connection given.
    JobState job_state(cups::Http* http, int job) {
        cups::Ipp* response =
            lib_.cupsDoRequest(http, job_request(cups::kGetJobAttributes, job), target_.job_resource.c_str());
        const int ipp = lib_.cupsLastError();
        JobState described;
        cups::IppAttribute* state = lib_.ippFindAttribute(response, "job-state", cups::kEnumTag);
        cups::IppAttribute* documents = lib_.ippFindAttribute(response, "number-of-documents", cups::kIntegerTag);
        // No value (an attribute of another tag) until the job begins printing.
        cups::IppAttribute* processing = lib_.ippFindAttribute(response, "time-at-processing", cups::kIntegerTag);
        described.found = ipp <= cups::kLastSuccessStatus && state != nullptr;
        described.answered = described.found || ipp == cups::kNotFound;
        if (described.found) {
            described.state = lib_.ippGetInteger(state, 0);
            described.incoming = has_keyword(response, "job-state-reasons", kIncomingReason);
            // A scheduler that does not count documents holds the one it accepted.
            described.has_document = documents == nullptr || lib_.ippGetInteger(documents, 0) > 0;
            described.processed = described.state == cups::kJobProcessing || described.state == cups::kJobCompleted ||
                                  (processing != nullptr && lib_.ippGetInteger(processing, 0) > 0);
        }
        lib_.ippDelete(response);
        return described;
    }

    // A lost job without lines: whatever it prints is nothing of the run's.
    JobFate cancel_empty_job(int job) {
        cancel_job(job);
        return JobFate::gone;
    }

    // What becomes of a job that gets no more of its document, `document` saying how far it
    // came: asked of the scheduler. A job that has not begun printing and would not print
    // whole is canceled, and the answer checked, so that it prints nothing. A job the
    // scheduler no longer knows counts as printed when it had accepted the document; otherwise
    // whether it printed cannot be told.
    JobFate abandoned_fate(int job, Document document) {
        const bool whole = document != Document::partial;
        JobState state = job_state(http_, job);
        if (!state.answered) return JobFate::unknown;
        if (!state.found) return document == Document::accepted ? JobFate::kept : JobFate::in_part;
        if (state.prints_whole(whole)) return JobFate::kept;
        if (state.printed_nothing()) return JobFate::gone;
        if (state.processed) return JobFate::in_part;
        if (cancel_job(job) <= cups::kLastSuccessStatus) return JobFate::gone;
        // Not canceled (the scheduler began printing it meanwhile, or ended it): asked again.
        state = job_state(http_, job);
        if (!state.answered) return JobFate::unknown;
        return state.found && state.printed_nothing() ? JobFate::gone : JobFate::in_part;
    }

    bool has_keyword(cups::Ipp* response, const char* name, std::string_view keyword) const {
        cups::IppAttribute* attribute = lib_.ippFindAttribute(response, name, cups::kKeywordTag);
        const int count = attribute != nullptr ? lib_.ippGetCount(attribute) : 0;
        for (int i = 0; i < count; ++i) {
            const char* value = lib_.ippGetString(attribute, i, nullptr);
            if (value != nullptr && keyword == value) return true;
        }
        return false;
    }

    // "; the scheduler has: A (default), B, ..." naming a few of its queues, the default
    // one first.
    std::string queues_listed() {
        cups::Destination* destinations = nullptr;
        const int count = lib_.cupsGetDests2(http_, &destinations);
        std::string list;
        std::size_t listed = 0;
        std::size_t queues = 0;
        for (const bool defaults : {true, false}) {
            for (int i = 0; i < count; ++i) {
                const cups::Destination& destination = destinations[i];
                if (destination.instance != nullptr || (destination.is_default != 0) != defaults) continue;
                queues += 1;
                if (listed == kQueuesListed) continue;
                list += listed++ == 0 ? "" : ", ";
                list += destination.name;
                if (defaults) list += " (default)";
            }
        }
        if (queues > listed) list += ", ...";
        lib_.cupsFreeDests(count, destinations);
        return list.empty() ? "; the scheduler has no queues" : "; the scheduler has: " + list;
    }

    const cups::Library& lib_;
    std::string queue_;
    std::string resource_;
    std::string uri_;
    QueueTarget target_;
    cups::Http* http_ = nullptr;
    cups::Http* watch_ = nullptr; // where the job under way is looked at
    Deadline next_look_ = 0;
    // A job confirmed before it began printing, with its lines, which go into a new job if
    // it is canceled before it prints.
    struct WaitingJob {
        int id;
        std::string lines;
    };
    std::vector<WaitingJob> waiting_;
    std::string job_copy_;  // the lines of the job under way (for waiting_ and the count of its bytes)
    std::string withdrawn_; // lines of waiting jobs canceled before they printed
    int job_ = 0;
    int never_cancel_ = 0;                            // libcups may look at it while the connection lives
    int abandoned_job_ = 0;                           // the job lost last, 0 when none
    Document abandoned_document_ = Document::partial; // how far its document came
    Deadline deadline_ = 0;
    std::uint64_t lost_job_bytes_ = 0; // bytes in the document of the job lost last
    std::uint64_t taken_ = 0;          // since the last open
    std::uint64_t confirmed_ = 0;      // of those, in jobs the scheduler confirmed
    std::uint64_t recovered_ = 0;      // of the bytes not confirmed at the loss, in the lost job it kept
    bool lost_ = false;
    std::string pending_;  // the rest of a chunk the connection took only in part
    bool stalled_ = false; // the scheduler did not read the last line: the job goes on after Retry
    bool in_part_ = false; // a lost job may have printed in part: the run cannot go on
    std::string reason_;
    PrinterHint hint_ = PrinterHint::check_printer;
};

} // namespace

namespace cups {

const Library* load(const char* file, const char** reason) {
    static Library library{};
    static const char* failure = nullptr;
    static bool loaded = false;
    if (!loaded && failure == nullptr) {
        void* so = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (so == nullptr) {
            failure = "libcups is not installed";
        } else if (!bind_all(so, library)) {
            failure = "the installed libcups lacks a call zeltro needs";
        } else {
            loaded = true;
        }
    }
    *reason = failure;
    return loaded ? &library : nullptr;
}

} // namespace cups

namespace {

// libcups, or nullptr with the failure in `opening`.
const cups::Library* library_for(PrinterOpening& opening) {
    const char* missing = nullptr;
    const cups::Library* lib = cups::load(cups_library_file(), &missing);
    if (lib == nullptr) {
        opening.status = kNotAvailable;
        opening.reason = std::string(missing) + " (" + cups_library_file() + ")";
        opening.hint = PrinterHint::install_libcups;
    }
    return lib;
}

// Starts the first job: the printer, or the failure, into `opening`.
void start_first_job(std::unique_ptr<QueuePrinter> printer, Deadline deadline, PrinterOpening& opening) {
    opening.status = printer->open(deadline);
    if (opening.status != 0) {
        opening.reason = printer->reason();
        opening.hint = printer->hint();
    } else {
        opening.kind = std::move(printer);
    }
}

} // namespace

PrinterOpening open_queue_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterOpening opening;
    const cups::Library* lib = library_for(opening);
    if (lib == nullptr) return opening;
    start_first_job(std::make_unique<QueuePrinter>(*lib, address.name), deadline, opening);
    return opening;
}

// ---- IPP printers ------------------------------------------------------------------------

namespace {

// The formats a job of lines may be sent as, in the order they are chosen: passed through by
// a CUPS server, plain text, bytes the printer takes as they come.
constexpr std::array<const char*, 3> kLineFormats = {cups::kRawFormat, "text/plain", "application/octet-stream"};
constexpr const char* kNoLineFormat =
    "the printer takes none of application/vnd.cups-raw, text/plain, application/octet-stream";

// ipp://HOST:PORT/PATH (ipps:// for a secure one), the host of IPv6 in brackets.
std::string printer_uri(const PrinterAddress& address) {
    const bool ipv6 = address.name.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + address.name + "]" : address.name;
    return std::string(address.form == PrinterForm::ipps ? "ipps://" : "ipp://") + host + ":" + address.port +
           address.path;
}

// Asks the printer which document formats it takes and chooses the one for lines: "" with
// the status, reason and hint in `opening` when it cannot be asked or takes none of them.
std::string line_format(const cups::Library& lib, const QueueTarget& target, Deadline deadline,
                        PrinterOpening& opening) {
    int never_cancel = 0;
    const std::int64_t left = deadline - printer_now_ms();
    cups::Http* http = lib.httpConnect2(target.host.c_str(), target.port, nullptr, AF_UNSPEC, target.encryption, 1,
                                        left > 0 ? static_cast<int>(left) : 1, &never_cancel);
    if (http == nullptr) {
        opening.status = kDeviceNotReady;
        opening.reason = "cannot reach the printer: " + std::string(lib.cupsLastErrorString());
        opening.hint = PrinterHint::check_network;
        return {};
    }
    cups::Ipp* request = lib.ippNewRequest(cups::kGetPrinterAttributes);
    lib.ippAddString(request, cups::kOperationGroup, cups::kUriTag, "printer-uri", nullptr, target.uri.c_str());
    lib.ippAddString(request, cups::kOperationGroup, cups::kNameTag, "requesting-user-name", nullptr, lib.cupsUser());
    lib.ippAddString(request, cups::kOperationGroup, cups::kKeywordTag, "requested-attributes", nullptr,
                     "document-format-supported");
    cups::Ipp* response = lib.cupsDoRequest(http, request, target.resource.c_str()); // frees the request
    const int ipp = lib.cupsLastError();
    cups::IppAttribute* formats = lib.ippFindAttribute(response, "document-format-supported", cups::kMimeTypeTag);
    std::string chosen;
    for (const char* format : kLineFormats) {
        for (int i = 0; chosen.empty() && formats != nullptr && i < lib.ippGetCount(formats); ++i) {
            const char* offered = lib.ippGetString(formats, i, nullptr);
            if (offered != nullptr && std::string_view(offered) == format) chosen = format;
        }
    }
    if (ipp > cups::kLastSuccessStatus) {
        opening.status = refusal(ipp).status;
        opening.reason = lib.cupsLastErrorString();
        opening.hint = refusal(ipp).hint;
    } else if (chosen.empty()) {
        opening.status = kGeneralFailure;
        opening.reason = kNoLineFormat;
        opening.hint = PrinterHint::check_printer;
    }
    lib.ippDelete(response);
    lib.httpClose(http);
    return chosen;
}

} // namespace

PrinterOpening open_ipp_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterOpening opening;
    const cups::Library* lib = library_for(opening);
    if (lib == nullptr) return opening;
    QueueTarget target;
    target.host = address.name;
    target.port = std::stoi(address.port);
    target.encryption = address.form == PrinterForm::ipps ? cups::kEncryptAlways : cups::kEncryptIfRequested;
    target.uri = printer_uri(address);
    target.resource = address.path;
    target.job_resource = address.path;
    target.who = "the IPP printer";
    target.scheduler = false;
    target.format = line_format(*lib, target, deadline, opening);
    if (target.format.empty()) return opening;
    start_first_job(std::make_unique<QueuePrinter>(*lib, std::move(target)), deadline, opening);
    return opening;
}

} // namespace platform
