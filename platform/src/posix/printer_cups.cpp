// CUPS queues through libcups: one connection to the scheduler and one raw job, started at
// open and ended at close.
#include "printer_cups.h"

#include "printer.h"

#include <cups/cups.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

constexpr std::uint16_t kQueueNotFound = 2;
constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kGeneralFailure = 162;
constexpr const char* kJobTitle = "zeltro";
constexpr const char* kQueueResource = "/printers/";
constexpr double kMillisecondsPerSecond = 1000.0;

struct IppStatusRow {
    ipp_status_t ipp;
    std::uint16_t status;
};

// Linear lookup by status_of_ipp; an IPP status without a row reads as 162, so a row is needed
// only where a more telling code exists.
constexpr std::array<IppStatusRow, 5> kIppStatuses = {{
    {IPP_STATUS_ERROR_NOT_FOUND, kQueueNotFound},
    {IPP_STATUS_ERROR_FORBIDDEN, 5},
    {IPP_STATUS_ERROR_NOT_AUTHENTICATED, 5},
    {IPP_STATUS_ERROR_NOT_AUTHORIZED, 5},
    {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, 152},
}};

// Null means no job is under way. The queue name and limit outlive the connection, so that
// cups_job_write can start another job with them.
http_t* g_http = nullptr;
std::string g_queue;
int g_limit_ms = 0;
int g_job = 0;

std::uint16_t status_of_ipp(ipp_status_t ipp) {
    for (const IppStatusRow& row : kIppStatuses) {
        if (row.ipp == ipp) return row.status;
    }
    return kGeneralFailure;
}

// Can be called with nothing open. It closes the connection without finishing the document, so a
// normal end goes through cupsFinishDocument first.
void disconnect() {
    if (g_http != nullptr) httpClose(g_http);
    g_http = nullptr;
    g_job = 0;
}

// A request that does not move within the limit is given up.
int give_up_on_timeout(http_t* /*http*/, void* /*data*/) { return 0; }

// Asks the scheduler for a new job on the queue with a Create-Job request of its own, so
// that a queue that does not exist answers "not found". Returns the job number, or 0.
int create_job() {
    // For a queue named "office" this gives "/printers/office", used both inside the printer URI
    // and as the path the request is posted to.
    const std::string resource = std::string(kQueueResource) + g_queue;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "%s",
                     resource.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, kJobTitle);
    ipp_t* response = cupsDoRequest(g_http, request, resource.c_str()); // frees the request
    ipp_attribute_t* job = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    // IPP success codes run up to IPP_STATUS_OK_EVENTS_COMPLETE. The number is copied out here
    // because the attribute belongs to the response, which is deleted next.
    const int id = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE && job != nullptr ? ippGetInteger(job, 0) : 0;
    ippDelete(response);
    return id;
}

std::uint16_t start_job(std::string& reason) {
    int cancel = 0;
    // Blocking connect: cancel stays 0, so only success, failure or the limit ends the wait.
    g_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, g_limit_ms, &cancel);
    if (g_http == nullptr) {
        reason = std::string("cannot reach the CUPS scheduler at ") + cupsServer() + ": " + cupsLastErrorString();
        return status_of_open_error(ENXIO);
    }
    // libcups takes seconds as a double here: a limit of 2500 ms becomes 2.5, where integer
    // division would give 2.
    httpSetTimeout(g_http, g_limit_ms / kMillisecondsPerSecond, give_up_on_timeout, nullptr);
    g_job = create_job();
    if (g_job == 0) {
        const ipp_status_t ipp = cupsLastError();
        reason = ipp == IPP_STATUS_ERROR_NOT_FOUND ? "no such CUPS queue" : cupsLastErrorString();
        disconnect();
        return status_of_ipp(ipp);
    }
    if (cupsStartDocument(g_http, g_queue.c_str(), g_job, kJobTitle, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // Status and text are kept before the cancel, whose own request replaces the last error.
        const ipp_status_t ipp = cupsLastError();
        reason = cupsLastErrorString();
        // The job already exists on the scheduler by now; without the cancel it would stay there
        // with no document.
        cupsCancelJob2(g_http, g_queue.c_str(), g_job, 0);
        disconnect();
        return status_of_ipp(ipp);
    }
    return 0;
}

} // namespace

// The queue and limit must be set before start_job, which reads both.
std::uint16_t cups_job_open(const std::string& queue, int limit_ms, std::string& reason) {
    disconnect();
    g_queue = queue;
    g_limit_ms = limit_ms;
    return start_job(reason);
}

// After a failed write or a close, the next write starts a new job on the same queue; bytes given
// to the earlier job are not sent again.
bool cups_job_write(const char* data, std::size_t size) {
    std::string reason;
    if (g_http == nullptr && start_job(reason) != 0) {
        return false;
    }
    if (cupsWriteRequestData(g_http, data, size) != HTTP_STATUS_CONTINUE) {
        disconnect();
        return false;
    }
    return true;
}

// With no connection there is nothing to finish and the answer is 0, even after a failed write,
// which has already reported itself by returning false.
std::uint16_t cups_job_close() {
    if (g_http == nullptr) {
        return 0;
    }
    const ipp_status_t ipp = cupsFinishDocument(g_http, g_queue.c_str());
    disconnect();
    return ipp <= IPP_STATUS_OK_EVENTS_COMPLETE ? 0 : kWriteFailed;
}

} // namespace platform
