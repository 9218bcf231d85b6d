// Print queues of the CUPS scheduler (cups:QUEUE, printer:QUEUE) as a printer kind.
#ifndef PLATFORM_POSIX_PRINTER_QUEUE_H
#define PLATFORM_POSIX_PRINTER_QUEUE_H

#include "common/printer_kind.h"

namespace platform {

// Connects to the scheduler (CUPS_SERVER, as every CUPS client) and starts a raw job on the
// queue that `address` names, within the deadline. On failure the status is 2 when the queue
// does not exist (the reason then lists the queues the scheduler has), 5 when the scheduler
// forbids the job, 152 when the scheduler cannot be reached or the queue takes no jobs, 3
// when libcups is not installed, 162 for anything else the scheduler refuses.
PrinterOpening open_queue_printer(const PrinterAddress& address, Deadline deadline);

} // namespace platform

#endif
