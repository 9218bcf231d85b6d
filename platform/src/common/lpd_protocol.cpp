// The LPD conversation of one job, as bytes.
#include "lpd_protocol.h"

#include <cstdio>

namespace platform {

namespace {

constexpr char kReceiveJob = '\2';
constexpr char kReceiveControlFile = '\2';
constexpr char kReceiveDataFile = '\3';
constexpr char kEndOfFile = '\0';
constexpr char kLineEnd = '\n';
// The host name in the files' names: the protocol allows 31 bytes of it.
constexpr std::size_t kLongestHostInFileName = 31;

std::string three_digits(int number) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return digits;
}

// dfA123host, cfA123host.
std::string file_name(char kind, const LpdJob& job) {
    std::string name = {kind, 'f', 'A'};
    name += three_digits(job.number);
    name += job.host.substr(0, kLongestHostInFileName);
    return name;
}

std::string line(char command, std::string_view operand) {
    std::string text(1, command);
    text.append(operand);
    text += kLineEnd;
    return text;
}

// The subcommand that announces a file: its code, its size in bytes, a blank and its name.
std::string announce(char code, std::size_t size, const std::string& name) {
    std::string text(1, code);
    text += std::to_string(size);
    text += ' ';
    text += name;
    text += kLineEnd;
    return text;
}

} // namespace

int lpd_next_job_number(int number) { return number >= kLpdHighestJob || number < 0 ? 0 : number + 1; }

std::string lpd_safe_name(std::string_view text, std::size_t longest, std::string_view fallback) {
    std::string safe;
    for (char c : text) {
        if (safe.size() == longest) break;
        if (c > ' ' && c < 0x7f) safe += c;
    }
    return safe.empty() ? std::string(fallback) : safe;
}

// H host, P user, J job name, then the data file printed literally (l: control bytes pass
// as they are, the printer sees exactly the bytes fed), U to remove it once printed, and N
// the name of its source.
std::string lpd_control_file(const LpdJob& job) {
    const std::string data_file = file_name('d', job);
    return line('H', job.host) + line('P', job.user) + line('J', job.name) + line('l', data_file) +
           line('U', data_file) + line('N', job.name);
}

std::vector<LpdStep> lpd_job_steps(const LpdJob& job, std::string_view data) {
    const std::string control = lpd_control_file(job);
    std::vector<LpdStep> steps;
    steps.push_back({line(kReceiveJob, job.queue)});
    steps.push_back({announce(kReceiveControlFile, control.size(), file_name('c', job))});
    steps.push_back({control + kEndOfFile});
    steps.push_back({announce(kReceiveDataFile, data.size(), file_name('d', job))});
    std::string file(data);
    file += kEndOfFile;
    steps.push_back({std::move(file)});
    return steps;
}

} // namespace platform
