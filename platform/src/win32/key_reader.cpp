// KEY_WAITING and NEXT_KEY over the console's input events: key events translated into key
// codes, one pending code and the second code of an extended key. Waiting blocks on the
// input handle, so an idle wait costs no processor time.
#include "console_state.h"
#include "key_translator.h"
#include "printer.h"

#include <platform/keys.h>
#include <platform/process.h>

namespace platform {

namespace {

struct KeyReader {
    bool bound = false;
    HANDLE input = INVALID_HANDLE_VALUE;
    KeyTranslatorState translator;
    bool key_pending = false;
    std::uint8_t pending_code = 0;
    bool second_code_pending = false;
};

KeyReader g_reader;

// Standard input when it is a console; otherwise (redirected) the console's own input.
HANDLE input_handle() {
    if (!g_reader.bound) {
        g_reader.bound = true;
        HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (!is_console_handle(input)) {
            input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        }
        g_reader.input = input;
    }
    return g_reader.input;
}

KeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
    KeyEvent event;
    event.key_down = record.bKeyDown != 0;
    event.virtual_key = record.wVirtualKeyCode;
    event.scan_code = record.wVirtualScanCode;
    event.character = static_cast<unsigned char>(record.uChar.AsciiChar);
    event.control_state = record.dwControlKeyState;
    return event;
}

// Takes queued input events until one gives a key; false when the queue runs dry first.
bool take_queued_key(HANDLE input) {
    DWORD queued = 0;
    while (GetNumberOfConsoleInputEvents(input, &queued) != 0 && queued > 0) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (ReadConsoleInputA(input, &record, 1, &read) == 0 || read == 0) return false;
        if (record.EventType != KEY_EVENT) continue; // mouse, focus, size and menu events
        const TranslatedKey key = translate_key_event(g_reader.translator, key_event_of(record.Event.KeyEvent));
        if (key.kind == TranslatedKey::Kind::none) continue;
        g_reader.key_pending = true;
        g_reader.pending_code = key.code;
        g_reader.second_code_pending = key.kind == TranslatedKey::Kind::extended_key;
        return true;
    }
    return false;
}

} // namespace

bool KEY_WAITING() {
    if (g_reader.key_pending) return true;
    if (!console_available()) return false; // no console: no key will ever come
    HANDLE input = input_handle();
    return input != INVALID_HANDLE_VALUE && take_queued_key(input);
}

char NEXT_KEY() {
    if (!KEY_WAITING() && !console_available()) return 27; // no keyboard: Esc, never a wait for ever
    HANDLE input = input_handle();
    if (!KEY_WAITING()) printer_settle_before_key(); // what the printer holds prints before the wait
    while (!KEY_WAITING()) {
        // Signalled while input events are queued; a wait that fails means the console is
        // gone and no key will come: the process ends as when the console is closed.
        if (input == INVALID_HANDLE_VALUE || WaitForSingleObject(input, INFINITE) == WAIT_FAILED) {
            END_PROCESS(1);
        }
    }
    if (g_reader.second_code_pending) {
        g_reader.second_code_pending = false;
        return 0;
    }
    g_reader.key_pending = false;
    return static_cast<char>(g_reader.pending_code);
}

} // namespace platform
