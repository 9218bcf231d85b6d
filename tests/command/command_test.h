// Shared fixture of the command's tests: runs the command over the in-memory platform the
// way main() does and collects what it did.
#ifndef TESTS_COMMAND_COMMAND_TEST_H
#define TESTS_COMMAND_COMMAND_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fake/console_fake.h>
#include <platform/console.h>
#include <platform/process.h>

#include "expected_texts.h"
#include "zeltro.h"

// The text with every byte outside printable ASCII written as \xNN (for test names).
inline std::string printable(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c > ' ' && c < 127) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

using expected::repeat;

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(80, 25); }

    // Runs the command like main(): the arguments, then the end of the process with 0 if
    // the command returned. Returns the exit code.
    int run(const std::vector<std::string>& arguments) {
        std::vector<const char*> pointers;
        for (const auto& a : arguments) pointers.push_back(a.c_str());
        try {
            zeltro::ZELTRO(static_cast<int>(pointers.size()), pointers.data());
            platform::END_PROCESS(0);
        } catch (const fake::ProcessEnded& ended) {
            return ended.code;
        }
    }
};

#endif
