// Command lines: the messages, the exit code and the bytes that reach the printer.
#include "command_test.h"

namespace {

using Lines = std::vector<std::string>;

// Expected when the arguments set neither a count nor a mode: none at all, empty strings, or only
// a /C.
const Lines kMissing = {"Manca un parametro indispensabile"};
const std::string kRange32767 = "I valori validi vanno da 1 a 32767";
const std::string kRange255 = "I valori validi vanno da 1 a 255";

Lines unknown(const std::string& option) { return {"Opzione sconosciuta: " + option}; }
// Also the answer for numbers within range that are not in plain decimal form, such as 007 or $7.
// The caller passes the option as the console shows it, with a to z already in upper case.
Lines too_large(const std::string& option) { return {"Valore eccessivo: " + option, kRange32767}; }
// Covers plain decimals from 0 down to -32768; one lower, -32769, is expected as too large
// instead.
Lines too_small(const std::string& option) { return {"Valore non ammesso: " + option, kRange32767}; }
Lines mark_too_large(const std::string& option) { return {"Valore eccessivo: " + option, kRange255}; }
Lines fed() { return {"fatto."}; }

// One command line and all it must cause. The arguments leave out the program name, since run()
// hands them to the command just as they are.
struct Case {
    std::vector<std::string> arguments;
    Lines lines;
    int exit_code;
    std::string printer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Blanks are escaped too: the argument " 7" shows as [\x207], which keeps it distinct from "7".
void PrintTo(const Case& c, std::ostream* os) {
    *os << "args";
    for (const auto& a : c.arguments) *os << " [" << printable(a) << "]";
}

class CommandLine : public CommandTest, public ::testing::WithParamInterface<Case> {};

// SetUp() resets the fake platform before each case, so output cannot leak from one to the next.
// The printer must end up closed even when a fault kept every line from it.
TEST_P(CommandLine, GivesItsMessagesExitCodeAndPrinterBytes) {
    const Case& c = GetParam();
    EXPECT_EQ(run(c.arguments), c.exit_code);
    EXPECT_EQ(fake::console_lines(), c.lines);
    EXPECT_EQ(fake::printer_bytes(), c.printer);
    EXPECT_TRUE(fake::printer_closed());
}

const std::string kDot = ".\r\n";

// A mark alone starts no run: "/c65/C66" holds two good options in one argument and still lacks a
// count.
INSTANTIATE_TEST_SUITE_P(MissingCount, CommandLine,
                         ::testing::Values(Case{{}, kMissing, 1, ""}, Case{{""}, kMissing, 1, ""},
                                           Case{{"", ""}, kMissing, 1, ""}, Case{{"/C65"}, kMissing, 1, ""},
                                           Case{{"/c65/C66"}, kMissing, 1, ""}));

// A slash inside an argument starts a new option, so "10/C65" is count 10 and mark A. With "/I",
// "5" the later count replaces interactive mode, which is why no keys are queued. The mark 0 case
// gives its length, 3, because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(CountedRuns, CommandLine,
                         ::testing::Values(Case{{"1"}, fed(), 0, kDot}, Case{{"10"}, fed(), 0, repeat(kDot, 10)},
                                           Case{{"10/C65"}, fed(), 0, repeat("A\r\n", 10)},
                                           Case{{"/C65", "10"}, fed(), 0, repeat("A\r\n", 10)},
                                           Case{{"/c65", "10"}, fed(), 0, repeat("A\r\n", 10)},
                                           Case{{"3/C42"}, fed(), 0, repeat("*\r\n", 3)},
                                           Case{{"/C65/c66", "2"}, fed(), 0, repeat("B\r\n", 2)}, // the later /C wins
                                           Case{{"4", "2"}, fed(), 0, repeat(kDot, 2)}, // the later count wins
                                           Case{{"/I", "5"}, fed(), 0, repeat(kDot, 5)},
                                           Case{{"/C0", "2"}, fed(), 0, repeat(std::string("\0\r\n", 3), 2)},
                                           Case{{"/C255", "1"}, fed(), 0, "\xff\r\n"},
                                           Case{{"32767"}, fed(), 0, repeat(kDot, 32767)}));

// The cases walk the borders between three answers. 0 to -32768 is too small; other values outside
// the range, and numbers in another notation, are too large; what no longer fits 32 bits is
// unknown. So 2147483647 is too large but 2147483648 unknown, and $FFFFFFFF is too large but
// $100000000 unknown.
INSTANTIATE_TEST_SUITE_P(
    CountFaults, CommandLine,
    ::testing::Values(
        Case{{"0"}, too_small("0"), 1, ""}, Case{{"-5"}, too_small("-5"), 1, ""}, Case{{"-1"}, too_small("-1"), 1, ""},
        Case{{"-32768"}, too_small("-32768"), 1, ""}, Case{{"007"}, too_large("007"), 1, ""},
        Case{{"+7"}, too_large("+7"), 1, ""}, Case{{"$7"}, too_large("$7"), 1, ""},
        Case{{"%111"}, too_large("%111"), 1, ""}, Case{{"-0"}, too_large("-0"), 1, ""},
        Case{{" 7"}, too_large(" 7"), 1, ""}, Case{{"\t7"}, too_large("\t7"), 1, ""},
        Case{{"$a"}, too_large("$A"), 1, ""}, Case{{"32768"}, too_large("32768"), 1, ""},
        Case{{"40000"}, too_large("40000"), 1, ""}, Case{{"-32769"}, too_large("-32769"), 1, ""},
        Case{{"$10000"}, too_large("$10000"), 1, ""}, Case{{"2147483647"}, too_large("2147483647"), 1, ""},
        Case{{"-2147483648"}, too_large("-2147483648"), 1, ""}, Case{{"$FFFFFFFF"}, too_large("$FFFFFFFF"), 1, ""},
        // a number, but not plain decimal: zero in another base, a sign before a base
        Case{{"%0"}, too_large("%0"), 1, ""}, Case{{"$0"}, too_large("$0"), 1, ""},
        Case{{"-$5"}, too_large("-$5"), 1, ""}, Case{{" +7"}, too_large(" +7"), 1, ""},
        Case{{"2147483648"}, unknown("2147483648"), 1, ""}, Case{{"-2147483649"}, unknown("-2147483649"), 1, ""},
        Case{{"99999999999"}, unknown("99999999999"), 1, ""}, Case{{"$100000000"}, unknown("$100000000"), 1, ""}));

// Text that does not read as a number, or a letter that is no option. A blank after the digits
// spoils a number ("7 "), while one before them does not (" 7" is among the count faults). In "//"
// the second slash ends the first option, so a single "/" is reported.
INSTANTIATE_TEST_SUITE_P(
    UnknownOptions, CommandLine,
    ::testing::Values(Case{{"5X"}, unknown("5X"), 1, ""}, Case{{"/X"}, unknown("/X"), 1, ""},
                      Case{{"/IX"}, unknown("/IX"), 1, ""}, Case{{"/"}, unknown("/"), 1, ""},
                      Case{{"//"}, unknown("/"), 1, ""}, Case{{"/C"}, unknown("/C"), 1, ""},
                      Case{{"/cx"}, unknown("/CX"), 1, ""}, Case{{"/C-5"}, unknown("/C-5"), 1, ""},
                      Case{{"7 "}, unknown("7 "), 1, ""}, Case{{"+"}, unknown("+"), 1, ""},
                      Case{{"-"}, unknown("-"), 1, ""}, Case{{"$"}, unknown("$"), 1, ""},
                      Case{{"%2"}, unknown("%2"), 1, ""}, Case{{"abc"}, unknown("ABC"), 1, ""},
                      // one sign at most, straight before the base mark or the digits
                      Case{{"- 5"}, unknown("- 5"), 1, ""}, Case{{"+-5"}, unknown("+-5"), 1, ""},
                      Case{{"--5"}, unknown("--5"), 1, ""}, Case{{"$-5"}, unknown("$-5"), 1, ""},
                      Case{{"0x10"}, unknown("0X10"), 1, ""}, Case{{"/C%"}, unknown("/C%"), 1, ""},
                      Case{{"/C-0"}, unknown("/C-0"), 1, ""}, Case{{"/C65 "}, unknown("/C65 "), 1, ""},
                      Case{{"/c\xe9"}, unknown("/C\xe9"), 1, ""},
                      // only a to z are upper-cased; other bytes stay as they are
                      Case{{"5\xe0"}, unknown("5\xe0"), 1, ""}, Case{{"/C4294967296"}, unknown("/C4294967296"), 1, ""},
                      // the first fault ends the run: nothing after it is looked at
                      Case{{"/X", "/?"}, unknown("/X"), 1, ""}, Case{{"5/X/?", "10"}, unknown("/X"), 1, ""}));

// These values do read as numbers, but exceed 255 or are not plain decimal: "/C+65" is refused
// although 65 is a good mark. Only the faulty option is echoed, so "10/c300" reports "/C300"
// without the 10. 4294967295 is the last value still taken as a number; one more is among the
// unknown options.
INSTANTIATE_TEST_SUITE_P(
    MarkFaults, CommandLine,
    ::testing::Values(Case{{"/C+65"}, mark_too_large("/C+65"), 1, ""}, Case{{"/C065"}, mark_too_large("/C065"), 1, ""},
                      Case{{"/C$41"}, mark_too_large("/C$41"), 1, ""}, Case{{"/C 65"}, mark_too_large("/C 65"), 1, ""},
                      Case{{"/C\t65"}, mark_too_large("/C\t65"), 1, ""},
                      Case{{"/C%101"}, mark_too_large("/C%101"), 1, ""}, Case{{"/C$0"}, mark_too_large("/C$0"), 1, ""},
                      Case{{"/C +65"}, mark_too_large("/C +65"), 1, ""},
                      Case{{"/C256"}, mark_too_large("/C256"), 1, ""}, Case{{"/C300"}, mark_too_large("/C300"), 1, ""},
                      Case{{"10/c300"}, mark_too_large("/C300"), 1, ""},
                      Case{{"/C4294967295"}, mark_too_large("/C4294967295"), 1, ""}));

TEST_F(CommandTest, UsageScreenWinsOverEarlierOptionsButNotOverAFault) {
    EXPECT_EQ(run({"10", "/?"}), 1);
    // Index 1, because the usage screen starts with an empty line.
    EXPECT_EQ(fake::console_lines().at(1),
              "ZELTRO: programma per avanzare di piu' righe la carta della stampante (LPT1)");
    EXPECT_EQ(fake::printer_bytes(), "");
}

TEST_F(CommandTest, LaterModeOptionWins) {
    // Keys are queued before run(), which returns only when the command has ended. Enter feeds one
    // line and Esc leaves, so a single dot proves that the earlier count of 5 was dropped.
    fake::push_keys("\r\x1b");
    EXPECT_EQ(run({"5", "/I"}), 0);
    EXPECT_EQ(fake::printer_bytes(), kDot);
    EXPECT_EQ(fake::keys_left(), 0U);
}

TEST_F(CommandTest, OptionsOf255CharactersAreReportedWhole) {
    // The value is 1, but its leading zeros make it a count fault, which echoes all 255
    // characters.
    const std::string count = std::string(254, '0') + "1";
    EXPECT_EQ(run({count}), 1);
    EXPECT_EQ(fake::console_lines(), too_large(count));

    // SetUp() ran only once for this test, so the second run needs its own reset to start from an
    // empty console.
    fake::reset();
    const std::string option = "/X" + std::string(253, 'Y');
    EXPECT_EQ(run({option}), 1);
    EXPECT_EQ(fake::console_lines(), unknown(option));
}

TEST_F(CommandTest, ArgumentsAreCutTo255Characters) {
    // 255 characters of good options, then a fault that is cut off and never seen.
    std::string argument = "123";
    // 3 characters of count plus 63 times 4 make exactly 255, so the cut falls between two options
    // and not inside one.
    for (int i = 0; i < 63; ++i) argument += "/c65";
    ASSERT_EQ(argument.size(), 255U);
    // Brings the argument to 300 characters. Were the tail read, the run would end with 1 and
    // "Opzione sconosciuta".
    argument += "/X" + std::string(43, 'x');
    EXPECT_EQ(run({argument}), 0);
    EXPECT_EQ(fake::console_lines(), fed());
    EXPECT_EQ(fake::printer_bytes(), repeat("A\r\n", 123));
}

TEST_F(CommandTest, ArgumentsWithControlBytesAreWrittenAsCells) {
    const std::string argument = "\x1b[2J\x07\x08\x7f";
    EXPECT_EQ(run({argument}), 1);
    // The lines hold the bytes as written, while the row checked next holds what the cells show:
    // the backspace returns to the J and the 7F byte takes its place.
    EXPECT_EQ(fake::console_lines(), unknown(argument));
    // Esc takes a cell of its own; bell does nothing and backspace steps back a column.
    EXPECT_EQ(fake::row_text(1), "Opzione sconosciuta: \x1b[2\x7f");
    EXPECT_EQ(platform::CURSOR_ROW(), 2U);
}

TEST_F(CommandTest, EveryArgumentIsExaminedPast255) {
    // Only the last of 300 arguments is bad, so an index that wrapped or stopped at 255 would miss
    // it.
    std::vector<std::string> arguments(300, "1");
    arguments.back() = "/X";
    EXPECT_EQ(run(arguments), 1);
    EXPECT_EQ(fake::console_lines(), unknown("/X"));

    fake::reset();
    // All 300 arguments are now good counts and the last one wins: 7 lines, not 1.
    arguments.back() = "7";
    EXPECT_EQ(run(arguments), 0);
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, 7));
    EXPECT_EQ(zeltro::I, 301U);
}

} // namespace
