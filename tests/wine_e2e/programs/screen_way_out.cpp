// A library program that draws a picture of three rows on an open screen ("top", an empty
// row, "end") with the screen cursor on its first row, and leaves with the screen still open:
//   screen_way_out WAY [printer] [bottom]
// WAY is return (from main), exit (code 3), exception (uncaught), key (waits for a key: the
// test types Ctrl+C) or end (END_PROCESS with code 4). With printer, the printer channel is
// opened after the screen, so that its console control handler comes last. With bottom, the
// picture's rows are the screen's last three, so that leaving below it scrolls the console.
#include <platform/keys.h>
#include <platform/process.h>
#include <platform/screen.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

void draw_three_rows(bool at_bottom) {
    platform::OPEN_SCREEN();
    const std::string_view top = "top";
    const std::string_view end = "end";
    const auto columns = platform::SCREEN_COLUMNS();
    const auto first_row = static_cast<std::uint16_t>(at_bottom ? platform::SCREEN_ROWS() - 3 : 0);
    for (std::uint16_t i = 0; i < 3; ++i) {
        platform::SCREEN_CELLS(static_cast<std::uint16_t>(first_row * columns + i),
                               static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(top[i])));
        platform::SCREEN_CELLS(static_cast<std::uint16_t>((first_row + 2) * columns + i),
                               static_cast<std::uint16_t>(0x1E00 | static_cast<unsigned char>(end[i])));
    }
    platform::SET_SCREEN_CURSOR(5, 0);
    platform::REFRESH_SCREEN();
}

[[noreturn]] void throw_runtime_error() { throw std::runtime_error("uncaught"); }

// No handler catches it: std::terminate.
void end_by_uncaught_exception() noexcept { throw_runtime_error(); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string_view way = argv[1];
    const auto given = [&](std::string_view option) {
        for (int i = 2; i < argc; ++i) {
            if (argv[i] == option) return true;
        }
        return false;
    };
    draw_three_rows(given("bottom"));
    if (given("printer")) platform::START_UP();
    if (way == "exit") std::exit(3);
    if (way == "exception") end_by_uncaught_exception();
    if (way == "key") platform::NEXT_KEY();
    if (way == "end") platform::END_PROCESS(4);
    return 0;
}
