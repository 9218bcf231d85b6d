// CUPS queues (cups:QUEUE printer names): the lines go out as one raw job.
#ifndef PLATFORM_POSIX_PRINTER_CUPS_H
#define PLATFORM_POSIX_PRINTER_CUPS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Connects to the CUPS scheduler (CUPS_SERVER, as every CUPS client) and starts a raw job
// on the queue. Returns 0, or the I/O status with the reason in words: 2 when the queue
// does not exist, 5 when the scheduler forbids the job, 152 when the scheduler cannot be
// reached or the queue does not accept jobs, 3 when this build has no CUPS support, 162
// for anything else the scheduler refuses.
std::uint16_t cups_job_open(const std::string& queue, int limit_ms, std::string& reason);

// Adds bytes to the job; false when the scheduler did not take them. After a failure the
// job is gone, and the next call starts a new job on the same queue first.
bool cups_job_write(const char* data, std::size_t size);

// Ends the job so that it prints, and disconnects. Returns 0, or 101 when the scheduler
// did not take the job's end (or the job was lost).
std::uint16_t cups_job_close();

} // namespace platform

#endif
