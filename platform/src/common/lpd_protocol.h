// The LPD print protocol (a print server's line printer daemon, TCP port 515) as bytes: the
// conversation that hands one job to a queue, built in plain code so that every byte of it
// can be checked without a server. printer_lpd.cpp sends it over the socket shim.
//
// A job is: the receive-job command for the queue, the control file (its subcommand, then its
// text and a 0 byte), then the data file likewise, each step answered by the server with one
// byte, 0 for "accepted". The control file comes first, so that a server that spools the
// data straight to a printer knows the job before its data arrives; the data file's size is
// declared, so the whole job is known before it is sent.
#ifndef PLATFORM_COMMON_LPD_PROTOCOL_H
#define PLATFORM_COMMON_LPD_PROTOCOL_H

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The print server's port when lpd:// names none.
inline constexpr std::string_view kLpdPort = "515";
// Job numbers run from 0 to this, then start at 0 again.
inline constexpr int kLpdHighestJob = 999;

// Who sends the job, as the control file names it.
struct LpdJob {
    std::string queue; // the server's queue
    std::string host;  // this computer's name
    std::string user;  // the user's name
    std::string name;  // the job's name, as banner pages and queue listings show it
    int number = 0;    // 0 to 999
};

// One step of the conversation: bytes to send, then one answer byte to wait for.
struct LpdStep {
    std::string bytes;
};

// The job number after `number`.
int lpd_next_job_number(int number);

// A name as the control file may carry it: printable ASCII without blanks (no byte that could
// end the control file's line or start a new one), at most `longest` bytes; `fallback` when
// nothing is left.
std::string lpd_safe_name(std::string_view text, std::size_t longest, std::string_view fallback);

// The control file's text for a job whose data file is printed literally.
std::string lpd_control_file(const LpdJob& job);

// The whole conversation that hands `data` to the server as one job, step by step.
std::vector<LpdStep> lpd_job_steps(const LpdJob& job, std::string_view data);

} // namespace platform

#endif
