// Process environment of the platform layer.
#ifndef PLATFORM_ENV_H
#define PLATFORM_ENV_H

#include <string>
#include <string_view>

namespace platform {

// The value of the first environment entry whose name (the text before its first "=")
// equals name, the letters a to z compared without regard to case. Each entry is cut to
// its first 255 characters before it is split. The empty text when no entry matches.
std::string ENVIRONMENT_VALUE(std::string_view name);

// The name of the system's own variable for the directory of temporary files, read after
// TMP and TEMP: "TMPDIR" on POSIX; empty on Windows, whose TMP and TEMP are that setting.
std::string_view SYSTEM_TEMP_VARIABLE();

} // namespace platform

#endif
