// What the library makes of paths. For each path on the command line: its full drive form,
// the native path to hand to the file system, its directory and name, whether the name is
// valid, and whether it exists. With --tree, the directories below a folder.
//
//   path_tool notes.txt ../src '%HOME%\notes.txt'
//   path_tool --tree .
//
// Exit code 0 when every path was shown, 1 for a usage error, 2 when a path could not be
// taken (too long, invalid, another drive) or the tree could not be listed.
#include <nuvel32/paths.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t kMaxPath = nuvel32::ShortString::kMaxLength;

void usage() {
    std::cerr << "usage: path_tool PATH...\n"
                 "       path_tool --tree DIRECTORY\n";
}

// The library looks at the first 255 characters of a text: a longer path is refused here
// rather than cut into another path.
bool taken_whole(const std::string& path) {
    if (nuvel32::fits(path)) return true;
    std::cerr << "path_tool: longer than " << kMaxPath << " characters: " << path.substr(0, 40) << "...\n";
    return false;
}

bool show(const std::string& path) {
    if (!taken_whole(path)) return false;
    const nuvel32::ShortString full = nuvel32::FEXPAND2(nuvel32::EXPANDENVIRONMENT(path));
    const std::string native = nuvel32::NATIVE_PATH(full);
    const std::size_t fault = nuvel32::VALIDNAME(full);

    std::cout << path << '\n'
              << "  full path   " << full << '\n'
              << "  native      "
              << (native.empty() ? std::string_view("(none on this system)") : std::string_view(native)) << '\n'
              << "  directory   " << nuvel32::PATHOF(full) << '\n'
              << "  name        " << nuvel32::NAMEOF(full) << '\n'
              << "  valid       ";
    if (fault == 0) std::cout << "yes\n";
    else std::cout << "no (fault " << fault << ")\n";

    std::cout << "  exists      ";
    if (nuvel32::ISDIR(full)) {
        std::cout << (nuvel32::DIREMPTY(full) ? "an empty directory\n" : "a directory\n");
    } else if (const std::int32_t size = nuvel32::EXIST(full); size >= 0) {
        std::cout << "a file of " << size << " bytes\n";
    } else {
        std::cout << "no\n";
    }
    return fault == 0 && !native.empty();
}

// SUBDIR writes the directory names into a list file; a temporary name holds it, and the
// library's reader goes through its records. The library never removes a file: the list is
// removed here, through its native path.
bool tree(const std::string& directory) {
    if (!taken_whole(directory)) return false;
    const nuvel32::ShortString list = nuvel32::TMPFILE("pathtool.lst");
    if (list.empty()) {
        std::cerr << "path_tool: no free name for the list file\n";
        return false;
    }
    const std::uint8_t result = nuvel32::SUBDIR(directory, list);
    bool listed = result != 1;
    if (!listed) std::cerr << "path_tool: cannot write the list file " << list << '\n';
    for (const nuvel32::ShortString& name : nuvel32::SubdirRecords(list)) std::cout << name << '\n';
    if (result == 2) std::cout << "(stopped by Esc)\n";

    std::error_code ignored;
    std::filesystem::remove(nuvel32::NATIVE_PATH(list), ignored);
    return listed;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help") {
        usage();
        return 1;
    }
    if (args[0] == "--tree") {
        if (args.size() != 2) {
            usage();
            return 1;
        }
        return tree(args[1]) ? 0 : 2;
    }
    bool all_shown = true;
    for (const std::string& path : args) all_shown = show(path) && all_shown;
    return all_shown ? 0 : 2;
}
