// The command's option handling: the input, cut at zero bytes, is the argument list, run
// through the main routine on the in-memory platform with a few keys queued (two Enters,
// then Esc). Every run must end with exit code 0 or 1 and, on 1, begin its output with one
// of the command's own messages or its usage screen.
#include "zeltro.h"

#include <fake/console_fake.h>
#include <platform/process.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxArguments = 300;

const std::string_view kFirstLines[] = {
    "Opzione sconosciuta: ",
    "Valore eccessivo: ",
    "Valore non ammesso: ",
    "Manca un parametro indispensabile",
    "Operazione interrotta dall'utente",
};
constexpr std::string_view kUsageTitle = "ZELTRO: programma per avanzare di piu' righe la carta della stampante (LPT1)";

bool starts_with_message(const std::vector<std::string>& lines) {
    if (lines.empty()) return false;
    for (std::string_view prefix : kFirstLines)
        if (std::string_view(lines.front()).substr(0, prefix.size()) == prefix) return true;
    return lines.size() > 1 && lines[0].empty() && lines[1] == kUsageTitle;
}

bool ends_fed(const std::vector<std::string>& lines) {
    if (lines.empty()) return false;
    return lines.back() == "fatto." || std::string_view(lines.back()).substr(0, 16) == "Righe avanzate: ";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            arguments.back() += static_cast<char>(data[i]);
        } else if (arguments.size() < kMaxArguments) {
            arguments.emplace_back();
        }
    }
    if (size == 0) arguments.clear();
    std::vector<const char*> argv;
    for (const auto& a : arguments) argv.push_back(a.c_str());

    fake::reset();
    fake::push_keys("\r\r\x1b");
    std::uint8_t code = 255;
    try {
        zeltro::ZELTRO(static_cast<int>(argv.size()), argv.data());
        platform::END_PROCESS(0);
    } catch (const fake::ProcessEnded& ended) {
        code = ended.code;
    } catch (const fake::KeysExhausted&) {
        std::abort(); // the command waited for a key after Esc
    }
    const auto lines = fake::console_lines();
    if (code == 1 && !starts_with_message(lines)) std::abort();
    if (code == 0 && !ends_fed(lines)) std::abort();
    if (code != 0 && code != 1) std::abort();
    return 0;
}
