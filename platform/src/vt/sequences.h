// Every terminal sequence the layer sends, listed once.
//
// Fixed sequences are whole constants; the parameterised ones (CSI n <final>) are built from
// kCsi, their decimal parameters and the final byte named here. The layer sends nothing else
// but glyphs and the controls CR, LF and BS.
#ifndef PLATFORM_VT_SEQUENCES_H
#define PLATFORM_VT_SEQUENCES_H

#include <string_view>

namespace platform::vt {

// Control Sequence Introducer: ESC [.
constexpr std::string_view kCsi = "\x1b[";

// Autowrap (DECAWM) off while the program runs, on again when the terminal is handed back.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";

// Select Graphic Rendition with no parameter: the terminal's default colours, no blink.
constexpr std::string_view kDefaultRendition = "\x1b[m";

// The start-up question: where is the cursor (DSR 6, answered by CSI row ; col R), then the
// device attributes (DA, answered by CSI ? ... c), which every terminal answers and so marks
// the end of the answers.
constexpr std::string_view kPositionAndAttributesRequest = "\x1b[6n\x1b[c";

// Final bytes of the parameterised sequences.
constexpr char kCursorPosition = 'H'; // CSI row ; column H (1-based; both left out: 1;1)
constexpr char kCursorUp = 'A';       // CSI n A
constexpr char kCursorDown = 'B';     // CSI n B
constexpr char kCursorForward = 'C';  // CSI n C
constexpr char kCursorBack = 'D';     // CSI n D
constexpr char kCursorColumn = 'G';   // CSI n G (1-based)
constexpr char kRendition = 'm';      // CSI p ; p ... m (SGR)
constexpr char kParameterSeparator = ';';

// SGR parameters: text and background colour bases (+ the ANSI colour 0-7), bright text
// colours, blink on and off.
constexpr int kTextColourBase = 30;
constexpr int kBrightTextColourBase = 90;
constexpr int kBackColourBase = 40;
constexpr int kBlinkOn = 5;
constexpr int kBlinkOff = 25;

} // namespace platform::vt

#endif
