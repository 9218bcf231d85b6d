// System headers that define function-like macros named like library routines, included
// before the library: the library's headers still compile, and the routines are called
// with their names in parentheses while the macros stay in force.
#if __has_include(<termios.h>)
#  include <termios.h> // CTRL(x), by way of <sys/ttydefaults.h>
#endif
#if __has_include(<sys/ttydefaults.h>)
#  include <sys/ttydefaults.h>
#endif
#if __has_include(<readline/chardefs.h>)
#  include <readline/chardefs.h> // CTRL(c) again
#endif
#if !__has_include(<termios.h>) && !defined(CTRL)
#  define CTRL(x) ((x)&037) // no terminal headers on this system: the same macro by hand
#endif
#ifndef SIGN
#  define SIGN(m) ((m)->sign) // as the big-number headers of Tcl define it
#endif

#include <nuvel32/nuvel32.h>

#include <gtest/gtest.h>

#ifndef CTRL
#  error "<termios.h> defines no CTRL macro here, so this test would check nothing"
#endif
#ifndef SIGN
#  error "SIGN is no longer a macro here, so this test would check nothing"
#endif

namespace {

struct Signed {
    int sign;
};

TEST(SystemMacros, RoutinesNamedLikeMacrosAreCalledInParentheses) {
    EXPECT_FALSE((nuvel32::CTRL)());
    EXPECT_EQ((nuvel32::SIGN)(-2.5), -1.0);
    using namespace nuvel32;
    EXPECT_FALSE((CTRL)());
    EXPECT_EQ((SIGN)(0.5), 1.0);

    // The macros keep meaning what the system headers made them mean.
    EXPECT_EQ(CTRL('C'), 3);
    const Signed value{-1};
    const Signed* pointer = &value;
    EXPECT_EQ(SIGN(pointer), -1);
}

TEST(SystemMacros, TheOtherRoutinesAreUntouched) {
    using namespace nuvel32;
    EXPECT_FALSE(SHIFT());
    EXPECT_FALSE(ALT());
    EXPECT_EQ(TASTI_SPECIALI(), 0);
    EXPECT_EQ(POSRL("ab", "xxabyyab", 255), 7);
    EXPECT_EQ(LOWCASE('Q'), 'q');
}

} // namespace
