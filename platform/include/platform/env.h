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

// Whether the process has a console to read keys from. Library routines that look for a
// waiting key ask this first, so that they never bind a console that is not there (which
// would end the process) and never wait for a key that cannot come.
bool CONSOLE_PRESENT();

} // namespace platform

#endif
