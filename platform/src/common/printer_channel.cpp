// The printer channel's rules over whichever printer kind is open.
#include "printer_channel.h"

#include <platform/attributes.h>

#include "io_status.h"
#include "printer_buffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace platform {

namespace {

constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kNotOpen = 103;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr std::size_t kLineSize = 3;
constexpr char kReplacement = '?';
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9f;
constexpr unsigned char kUtf8C1Lead = 0xc2;
constexpr unsigned char kDelete = 0x7f;
// The front of the unacknowledged bytes is dropped by moving an offset; the text is
// compacted once the dropped part is this large and at least half of it.
constexpr std::size_t kCompactAfter = 4096;
// While lines are taken whole, the printer's confirmations are asked for only once this many
// bytes wait for them (more than a network printer's send buffer holds unacknowledged), so
// that a line costs no more than its hand-over and the look at the connection. A short
// hand-over, a loss and the end ask at once.
constexpr std::size_t kConfirmAfter = 65536;
constexpr std::string_view kQueueScheme = "printer:";
constexpr std::string_view kForms = "a device or file path, socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE, cups:QUEUE";

// Bytes a printer kind took on one connection that the printer has not confirmed yet, in
// order, with the start of the line the first of them belongs to: what is sent again on the
// next connection may begin there (a printer that takes each connection as a job of its own
// never gets half a line at its start).
class Unconfirmed {
public:
    void clear() {
        bytes_.clear();
        front_ = 0;
    }
    void append(const char* bytes, std::size_t size) { bytes_.append(bytes, size); }
    void drop_front(std::size_t count) {
        front_ += (std::min)(count, size());
        if (front_ >= kCompactAfter && front_ * 2 >= bytes_.size()) {
            const std::size_t whole_lines = front_ - front_ % kLineSize;
            bytes_.erase(0, whole_lines);
            front_ -= whole_lines;
        }
    }
    std::size_t size() const { return bytes_.size() - front_; }
    // What the printer has not confirmed, from the start of its first line on when
    // `whole_lines`; then nothing.
    std::string take(bool whole_lines) {
        std::string rest = bytes_.substr(whole_lines ? front_ - front_ % kLineSize : front_);
        clear();
        return rest;
    }

private:
    std::string bytes_; // begins on a line boundary of the connection's bytes
    std::size_t front_ = 0;
};

struct Channel {
    std::unique_ptr<PrinterKind> kind;
    PrinterLimits limits;
    bool buffered = false;
    bool confirms_at_write = false;
    bool resends_whole_lines = true;
    // Each line goes straight to a printer that has it at the write (a device).
    bool device_ready = false;

    // The end of a line the printer took only part of before it was refused: it goes out
    // before anything else, and feeding the same line again completes it instead of
    // sending it twice.
    std::array<char, kLineSize> tail{};
    std::size_t tail_size = 0;
    char tail_mark = 0;

    // What the printer has not confirmed of the bytes taken on this connection, and how
    // many were taken and confirmed on it.
    Unconfirmed unconfirmed;
    std::uint64_t taken = 0;
    std::uint64_t confirmed = 0;
    // Taken on a connection that was lost and not confirmed there: sent first, once, on
    // the next connection.
    std::string resend;
    bool needs_reopen = false;
    // One stall bound for every line and the end: it counts from the printer's last
    // progress, not from each line's first wait.
    StallBound bound{0};
};

Channel g_channel;
std::string g_close_reason;
// Ends the run when the printer says it cannot go on (printer_channel_set_run_end).
void (*g_end_run)() = nullptr;
// The file's buffer and the kind as a signal handler sees them.
PrinterBuffer g_buffer;
PrinterKind* volatile g_signal_kind = nullptr;

Deadline stall_deadline() { return printer_now_ms() + g_channel.limits.stall_ms; }

// Drops from the unconfirmed bytes those the printer now has.
void note_confirmed() {
    Channel& c = g_channel;
    const std::optional<std::uint64_t> confirmed = c.kind->confirmed();
    if (!confirmed) {
        // The system cannot tell: nothing can be sent again, so nothing is kept.
        c.unconfirmed.clear();
        c.confirmed = c.taken;
        return;
    }
    const std::uint64_t now = (std::min)(*confirmed, c.taken);
    if (now > c.confirmed) {
        c.unconfirmed.drop_front(static_cast<std::size_t>(now - c.confirmed));
        c.confirmed = now;
    }
}

// Hands bytes to the kind and keeps those taken until the printer confirms them (a kind
// that confirms at the write needs nothing kept).
ZELTRO_HOT std::size_t send_kept(const char* bytes, std::size_t size, StallBound& bound) {
    Channel& c = g_channel;
    const std::size_t taken = c.kind->send(bytes, size, bound);
    bound.took(taken);
    if (c.confirms_at_write) return taken;
    c.unconfirmed.append(bytes, taken);
    c.taken += taken;
    if (taken < size || c.unconfirmed.size() >= kConfirmAfter) note_confirmed();
    return taken;
}

// The connection is gone: what it did not confirm goes out again first on the next one
// (from the start of its line where the printer wants whole lines), ahead of anything that
// was still waiting to be sent again, and after what the printer dropped though it had
// confirmed it.
void after_loss() {
    Channel& c = g_channel;
    note_confirmed();
    c.resend = c.kind->take_withdrawn() + c.unconfirmed.take(c.resends_whole_lines) + c.resend;
    c.needs_reopen = true;
}

// A short hand-over: when it came from a lost connection, the loss is taken in hand.
void after_short_send() {
    if (g_channel.kind->lost()) after_loss();
}

// True when the printer can take a line: a lost connection is made again first, and one
// found lost now refuses the line.
ZELTRO_HOT bool ready_for_line() {
    Channel& c = g_channel;
    if (c.confirms_at_write) return true; // never lost
    if (c.needs_reopen) {
        if (!c.kind->reopen(printer_now_ms() + c.limits.connect_ms)) return false;
        c.resend.erase(
            0, static_cast<std::size_t>((std::min<std::uint64_t>)(c.kind->recovered_at_reopen(), c.resend.size())));
        c.needs_reopen = false;
        c.unconfirmed.clear();
        c.taken = 0;
        c.confirmed = 0;
        c.bound.restart();
    }
    if (c.kind->lost()) {
        after_loss();
        return false;
    }
    return true;
}

// Sends what a lost connection did not confirm. True when all of it went out.
bool send_resend(StallBound& bound) {
    Channel& c = g_channel;
    if (c.resend.empty()) return true;
    const std::size_t taken = send_kept(c.resend.data(), c.resend.size(), bound);
    c.resend.erase(0, taken);
    if (!c.resend.empty()) after_short_send();
    return c.resend.empty();
}

// Sends the rest of a part-taken line. True when nothing is left of it.
bool send_tail(StallBound& bound) {
    Channel& c = g_channel;
    const std::size_t taken = send_kept(c.tail.data(), c.tail_size, bound);
    std::memmove(c.tail.data(), c.tail.data() + taken, c.tail_size - taken);
    c.tail_size -= taken;
    if (c.tail_size > 0) after_short_send();
    return c.tail_size == 0;
}

// The end of a line the printer took only part of, to go out before anything else.
void keep_tail(const char* line, std::size_t size, std::size_t taken) {
    Channel& c = g_channel;
    if (taken == 0) return;
    c.tail_size = size - taken;
    std::memcpy(c.tail.data(), line + taken, c.tail_size);
    c.tail_mark = line[0];
}

// A line for a device, a connection or a job: true when the printer took it whole.
bool deliver_line(const char* line, std::size_t size) {
    Channel& c = g_channel;
    StallBound& bound = c.bound;
    if (!ready_for_line() || !send_resend(bound)) return false;
    if (c.tail_size > 0) {
        if (!send_tail(bound)) return false;
        if (line[0] == c.tail_mark) return true; // the refused line is now whole
    }
    const std::size_t taken = send_kept(line, size, bound);
    if (taken == size) return true;
    keep_tail(line, size, taken);
    after_short_send();
    return false;
}

// A line for a device or file that takes each line at once, with no tail of an earlier
// line waiting: nothing is kept or resent, and such a printer is never lost, so the line
// goes straight to it. What it took is the printer's progress: the bound counts again from
// the next wait.
ZELTRO_HOT bool deliver_to_device(const char* line, std::size_t size) {
    Channel& c = g_channel;
    const std::size_t taken = c.kind->send(line, size, c.bound);
    c.bound.took_at_write();
    if (taken == size) return true;
    keep_tail(line, size, taken);
    return false;
}

// The file's write, for the 256-byte buffer.
std::size_t write_to_file(const char* bytes, std::size_t size) {
    Channel& c = g_channel;
    const std::size_t taken = c.kind->send(bytes, size, c.bound);
    c.bound.took(taken);
    return taken;
}

// A line for a file: into the 256-byte buffer.
ZELTRO_NOINLINE bool buffer_line(const char* line, std::size_t size) {
    return put_line(g_buffer, line, size, write_to_file);
}

// Before the end: bytes a lost connection did not confirm go out on a new one. A
// connection that was lost with everything confirmed needs nothing more.
bool deliver_resend() {
    Channel& c = g_channel;
    if (!c.needs_reopen && c.kind->lost()) after_loss();
    if (c.resend.empty()) return true;
    return ready_for_line() && send_resend(c.bound);
}

struct HintRow {
    PrinterHint hint;
    std::string_view text;
};

constexpr std::array<HintRow, 18> kHints = {{
    {PrinterHint::connect_printer, "connect a printer"},
    {PrinterHint::switch_on, "switch the printer on and check its cable"},
    {PrinterHint::start_reader, "start the program that reads it"},
    {PrinterHint::join_lp_group, "join the lp group (sudo usermod -aG lp $USER) and log in again"},
    {PrinterHint::check_permissions, "choose a file you may write"},
    {PrinterHint::check_path, "check the path"},
    {PrinterHint::check_network, "switch the printer on and check its address and port"},
    {PrinterHint::check_host, "check the printer's host name"},
    {PrinterHint::write_form, "write it as a path, socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE or cups:QUEUE"},
    {PrinterHint::start_cups, "start CUPS or check CUPS_SERVER"},
    {PrinterHint::check_queue, "check the queue's name (lpstat -p lists the queues)"},
    {PrinterHint::enable_queue, "let the queue accept jobs (cupsaccept QUEUE)"},
    {PrinterHint::install_libcups, "install libcups2 (sudo apt-get install libcups2)"},
    {PrinterHint::use_spooler, "add the printer in Windows' settings and use printer:NAME"},
    {PrinterHint::check_printer, "check the printer"},
    {PrinterHint::write_serial_form, "write it as serial:PATH?baud=N+bits=7|8+parity=none|even|odd+stop=1|2+"
                                     "flow=none|xonxoff|rtscts|dtrdsr, options joined by + or & and each one optional"},
    {PrinterHint::write_linux_name, "write the Linux name of the device, as /dev/ttyS0 for COM1 or "
                                    "serial:/dev/ttyS0?baud=9600 to set the line's speed too"},
    {PrinterHint::join_dialout, "join the dialout group (sudo usermod -aG dialout $USER) and log in again"},
}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_control(unsigned char c) { return c < ' ' || c == kDelete || (c >= kFirstC1 && c <= kLastC1); }

// A line was refused: the operator is asked, and Retry waits the whole limit again.
ZELTRO_COLD void refused() {
    set_io_status(kWriteFailed);
    g_channel.bound.restart(g_channel.confirmed);
}

// A line for any printer but a device with nothing of an earlier line waiting: a closed
// channel refuses it, a file's line goes into the buffer, a connection's or job's through
// the resend and the look at the printer.
ZELTRO_NOINLINE void other_line(char mark) {
    Channel& c = g_channel;
    if (!c.kind) {
        set_io_status(kNotOpen);
        return;
    }
    const char line[kLineSize] = {mark, kCarriageReturn, kLineFeed};
    const bool taken = c.buffered ? buffer_line(line, sizeof line) : deliver_line(line, sizeof line);
    if (taken) return;
    if (c.kind->run_cannot_go_on() && g_end_run != nullptr) g_end_run();
    refused();
}

} // namespace

void printer_channel_start(std::unique_ptr<PrinterKind> kind, const PrinterLimits& limits) {
    printer_channel_close();
    Channel& c = g_channel;
    c.limits = limits;
    c.buffered = kind->buffered();
    c.confirms_at_write = kind->confirms_at_write();
    c.resends_whole_lines = kind->resends_whole_lines();
    c.device_ready = !c.buffered && c.confirms_at_write;
    c.tail_size = 0;
    c.unconfirmed.clear();
    c.taken = 0;
    c.confirmed = 0;
    c.resend.clear();
    c.needs_reopen = false;
    c.bound = StallBound(limits.stall_ms, *kind);
    g_buffer.count = 0;
    c.kind = std::move(kind);
    g_signal_kind = c.kind.get();
}

void printer_channel_set_run_end(void (*end)()) { g_end_run = end; }

bool printer_channel_is_open() { return g_channel.kind != nullptr; }

bool printer_channel_is_device() { return g_channel.kind != nullptr && !g_channel.buffered; }

// Marked hot, as is every function a line to a device passes through (PRINTER_LINE, the
// kind's send, write_within): the compiler puts them side by side (.text.hot), on few code
// pages. Where the kernel keeps its page tables apart (PTI), each write() costs the process
// its TLB entries, and every further code page a line touches costs a page walk per line.
ZELTRO_HOT void printer_channel_line(char mark) {
    if (io_status() != 0) return;
    Channel& c = g_channel;
    if (!c.device_ready || c.tail_size != 0) {
        other_line(mark);
        return;
    }
    const char line[kLineSize] = {mark, kCarriageReturn, kLineFeed};
    if (!deliver_to_device(line, sizeof line)) refused();
}

void printer_settle() {
    Channel& c = g_channel;
    if (c.kind && !c.needs_reopen) c.kind->settle(stall_deadline());
}

std::uint16_t printer_channel_close() {
    Channel& c = g_channel;
    if (!c.kind) return 0;
    bool delivered = true;
    if (c.buffered) {
        delivered = hand_over(g_buffer, write_to_file);
    } else {
        c.tail_size = 0; // a refused line never fed again stays uncounted
        delivered = deliver_resend();
    }
    const bool confirmed = c.kind->finish(c.bound);
    g_close_reason = delivered && confirmed ? std::string() : c.kind->reason();
    g_signal_kind = nullptr;
    c.device_ready = false;
    c.bound = StallBound(0);
    c.kind.reset();
    g_buffer.count = 0;
    c.resend.clear();
    c.unconfirmed.clear();
    return delivered && confirmed ? 0 : kWriteFailed;
}

void printer_channel_flush_from_signal() {
    PrinterKind* kind = g_signal_kind;
    if (kind == nullptr) return;
    const std::size_t count = (std::min)(static_cast<std::size_t>(g_buffer.count), PrinterBuffer::kSize);
    g_buffer.count = 0;
    kind->hand_over_from_signal(g_buffer.bytes, count);
}

bool printer_channel_finishes_after_signal() { return g_channel.kind && g_channel.kind->finishes_after_signal(); }

void printer_channel_finish_after_signal() { printer_channel_close(); }

void printer_channel_stop_from_signal(bool stopped) {
    PrinterKind* kind = g_signal_kind;
    if (kind != nullptr) kind->stop_from_signal(stopped);
}

std::string printer_channel_close_reason() { return g_close_reason; }

namespace {

// The notes are put together piece by piece: texts appended to a string, never a literal
// in front of one.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

} // namespace

std::string printer_close_note(std::string_view printer, std::string_view reason) {
    return joined({"zeltro: not every line fed reached the printer ", printable_for_terminal(printer), ": ",
                   printable_for_terminal(reason), "\n"});
}

std::string_view printer_hint_text(PrinterHint hint) {
    for (const HintRow& row : kHints) {
        if (row.hint == hint) return row.text;
    }
    return "check the printer";
}

namespace {

// "; print queues here: printer:A (default), printer:B", or nothing without queues.
std::string queue_list(const std::vector<std::string>& queues) {
    std::string list;
    std::string_view separator = "; print queues here: ";
    for (const std::string& queue : queues) {
        list.append(joined({separator, kQueueScheme, printable_for_terminal(queue)}));
        separator = ", ";
    }
    return list;
}

} // namespace

std::string printer_failure_note(const std::vector<PrinterTried>& tried, PrinterHint hint, bool named,
                                 const std::vector<std::string>& queues) {
    if (named && !tried.empty()) {
        return joined({"zeltro: cannot open the printer ", printable_for_terminal(tried.front().name), " (from ",
                       kPrinterVariable, "): ", printable_for_terminal(tried.front().reason), "; ",
                       printer_hint_text(hint), queue_list(queues), "\n"});
    }
    std::string note = "zeltro: cannot open the printer";
    std::string_view separator = ": ";
    for (const PrinterTried& t : tried) {
        note.append(joined({separator, printable_for_terminal(t.name), ": ", printable_for_terminal(t.reason)}));
        separator = ", ";
    }
    note.append(joined({"; ", printer_hint_text(hint), ", or set ", kPrinterVariable, " to choose the printer (",
                        kForms, ")", queue_list(queues), "\n"}));
    return note;
}

std::string printable_for_terminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool utf8_c1 = c == kUtf8C1Lead && i + 1 < text.size() &&
                             static_cast<unsigned char>(text[i + 1]) >= kFirstC1 &&
                             static_cast<unsigned char>(text[i + 1]) <= kLastC1;
        if (utf8_c1) {
            shown += kReplacement;
            ++i;
        } else {
            shown += is_control(c) ? kReplacement : static_cast<char>(c);
        }
    }
    return shown;
}

bool printer_variable_unset(const char* value) {
    if (value == nullptr) return true;
    for (const char* p = value; *p != '\0'; ++p) {
        if (!is_blank(*p)) return false;
    }
    return true;
}

} // namespace platform
