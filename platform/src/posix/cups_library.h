// libcups, loaded when a print queue is first opened rather than linked: a program that
// never prints to a queue does not load it (nor the dozens of libraries it brings), and the
// command still starts on a machine without it. The few calls and constants used are
// declared here as libcups documents them, so building needs no CUPS headers either.
#ifndef PLATFORM_POSIX_CUPS_LIBRARY_H
#define PLATFORM_POSIX_CUPS_LIBRARY_H

#include <cstddef>

namespace platform::cups {

// The library's opaque handles.
struct Http;
struct Ipp;
struct IppAttribute;

struct Option {
    char* name;
    char* value;
};

// A destination (queue) as cupsGetDests2 lists it.
struct Destination {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    Option* options;
};

// IPP operations, value tags, groups and status codes (RFC 8011), and job states.
inline constexpr int kCreateJob = 0x0005;
inline constexpr int kCancelJob = 0x0008;
inline constexpr int kGetJobAttributes = 0x0009;
inline constexpr int kSendDocument = 0x0006;
inline constexpr int kGetPrinterAttributes = 0x000B;
inline constexpr int kBooleanTag = 0x22;
inline constexpr int kMimeTypeTag = 0x49;
// HTTP encryption: as the server asks, and always (ipps://).
inline constexpr int kEncryptIfRequested = 0;
inline constexpr int kEncryptAlways = 3;
// A request body of a length not known in advance (chunked).
inline constexpr std::size_t kLengthVariable = 0;
inline constexpr int kOperationGroup = 0x01;
inline constexpr int kIntegerTag = 0x21;
inline constexpr int kEnumTag = 0x23;
inline constexpr int kNameTag = 0x42;
inline constexpr int kKeywordTag = 0x44;
inline constexpr int kUriTag = 0x45;
inline constexpr int kLastSuccessStatus = 0x0007; // successful-ok-events-complete
inline constexpr int kForbidden = 0x0401;
inline constexpr int kNotAuthenticated = 0x0402;
inline constexpr int kNotAuthorized = 0x0403;
inline constexpr int kNotFound = 0x0406;
inline constexpr int kNotAcceptingJobs = 0x0506;
inline constexpr int kJobPending = 3;
inline constexpr int kJobProcessing = 5;
inline constexpr int kJobStopped = 6;
inline constexpr int kJobCanceled = 7;
inline constexpr int kJobAborted = 8;
inline constexpr int kJobCompleted = 9;
// HTTP 100 Continue: a document may be sent.
inline constexpr int kHttpContinue = 100;
inline constexpr const char* kRawFormat = "application/vnd.cups-raw";

using TimeoutCallback = int (*)(Http* http, void* data);

// The entry points, filled by load(). Enumerations of the C interface are int-sized.
struct Library {
    const char* (*cupsServer)();
    int (*ippPort)();
    int (*cupsEncryption)();
    const char* (*cupsUser)();
    Http* (*httpConnect2)(const char* host, int port, void* addresses, int family, int encryption, int blocking,
                          int msec, int* cancel);
    void (*httpClose)(Http* http);
    void (*httpSetTimeout)(Http* http, double timeout, TimeoutCallback callback, void* data);
    int (*httpFlushWrite)(Http* http);
    int (*httpGetFd)(Http* http);
    int (*httpIsEncrypted)(Http* http);
    Ipp* (*ippNewRequest)(int operation);
    IppAttribute* (*ippAddString)(Ipp* ipp, int group, int value_tag, const char* name, const char* language,
                                  const char* value);
    IppAttribute* (*ippAddInteger)(Ipp* ipp, int group, int value_tag, const char* name, int value);
    IppAttribute* (*ippFindAttribute)(Ipp* ipp, const char* name, int value_tag);
    int (*ippGetInteger)(IppAttribute* attribute, int element);
    int (*ippGetCount)(IppAttribute* attribute);
    const char* (*ippGetString)(IppAttribute* attribute, int element, const char** language);
    void (*ippDelete)(Ipp* ipp);
    Ipp* (*cupsDoRequest)(Http* http, Ipp* request, const char* resource);
    int (*cupsLastError)();
    const char* (*cupsLastErrorString)();
    int (*cupsStartDocument)(Http* http, const char* name, int job_id, const char* title, const char* format,
                             int last_document);
    int (*cupsWriteRequestData)(Http* http, const char* bytes, std::size_t size);
    int (*cupsFinishDocument)(Http* http, const char* name);
    IppAttribute* (*ippAddBoolean)(Ipp* ipp, int group, const char* name, char value);
    int (*cupsSendRequest)(Http* http, Ipp* request, const char* resource, std::size_t length);
    Ipp* (*cupsGetResponse)(Http* http, const char* resource);
    int (*cupsGetDests2)(Http* http, Destination** destinations);
    void (*cupsFreeDests)(int count, Destination* destinations);
};

// Loads libcups (once) and returns its entry points, or nullptr when it is not installed or
// lacks one of them; `reason` then says why.
const Library* load(const char* file, const char** reason);

} // namespace platform::cups

#endif
