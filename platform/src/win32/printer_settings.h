// How long the printer channel waits for a printer (common/printer_bounds.h). The values live
// in an object file of their own, so that a test program can link its own values in their
// place.
#ifndef PLATFORM_WIN32_PRINTER_SETTINGS_H
#define PLATFORM_WIN32_PRINTER_SETTINGS_H

#include "common/printer_bounds.h"

#endif
