// The search, count and replace routines against straightforward references that try every
// position, over many random texts from a small alphabet holding "?" (fixed seed, so a
// failure repeats).
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace nuvel32;

namespace {

constexpr std::size_t kMaxText = 255;
constexpr int kRounds = 20000;

ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

// ---- references: every candidate position is tried in turn ---------------------------------

bool literal_at(const std::string& pattern, const std::string& text, std::size_t at) {
    return text.compare(at, pattern.size(), pattern) == 0;
}

bool jolly_at(const std::string& pattern, const std::string& text, std::size_t at) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != text[at + i]) return false;
    return true;
}

using MatchAt = bool (*)(const std::string&, const std::string&, std::size_t);

// 0-based starts of every (overlapping) match lying wholly inside text, ascending.
std::vector<std::size_t> matches(const std::string& pattern, const std::string& text, MatchAt match_at) {
    std::vector<std::size_t> starts;
    if (pattern.empty() || pattern.size() > text.size()) return starts;
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
        if (match_at(pattern, text, at)) starts.push_back(at);
    return starts;
}

std::size_t start_offset(int start) { return start == 0 ? 0 : static_cast<std::size_t>(start) - 1; }

std::string from_start(const std::string& text, int start) {
    const std::size_t offset = start_offset(start);
    return offset >= text.size() ? std::string() : text.substr(offset);
}

std::string up_to_limit(const std::string& text, int limit) { return text.substr(0, static_cast<std::size_t>(limit)); }

int first_from(const std::string& pattern, const std::string& text, int start, MatchAt match_at) {
    const auto starts = matches(pattern, from_start(text, start), match_at);
    return starts.empty() ? 0 : static_cast<int>(starts.front() + start_offset(start) + 1);
}

int last_within(const std::string& pattern, const std::string& text, int limit, MatchAt match_at) {
    const auto starts = matches(pattern, up_to_limit(text, limit), match_at);
    return starts.empty() ? 0 : static_cast<int>(starts.back() + 1);
}

int ref_posrl(const std::string& pattern, const std::string& text, int limit) {
    if (!pattern.empty()) return last_within(pattern, text, limit, literal_at);
    const std::size_t next = up_to_limit(text, limit).size() + 1;
    return next > kMaxText ? 0 : static_cast<int>(next);
}

int ref_conta(const std::string& pattern, const std::string& text, int byte, bool from) {
    return static_cast<int>(matches(pattern, from ? from_start(text, byte) : up_to_limit(text, byte), literal_at).size());
}

std::string replace_at(const std::string& text, std::size_t at, std::size_t m, const std::string& replacement) {
    const std::string result = text.substr(0, at) + replacement + text.substr(at + m);
    return result.substr(0, kMaxText);
}

std::string ref_replace_lr(int n, const std::string& pattern, const std::string& replacement, const std::string& text) {
    const auto starts = matches(pattern, text, literal_at);
    if (n == 0 || static_cast<std::size_t>(n) > starts.size()) return text;
    return replace_at(text, starts[static_cast<std::size_t>(n) - 1], pattern.size(), replacement);
}

std::string ref_replace_rl(int n, const std::string& pattern, const std::string& replacement, const std::string& text) {
    if (n == 0) return text;
    if (pattern.empty()) return text.size() >= kMaxText ? text : replace_at(text, text.size(), 0, replacement);
    const auto starts = matches(pattern, text, literal_at);
    if (static_cast<std::size_t>(n) > starts.size()) return text;
    return replace_at(text, starts[starts.size() - static_cast<std::size_t>(n)], pattern.size(), replacement);
}

// ---- random inputs ---------------------------------------------------------------------

// Draws from the engine's raw output only, so the sequence is the same with every
// standard library.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}

    int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }

    std::string text(int max_length) {
        static constexpr char kAlphabet[] = {'a', 'b', '?'};
        std::string result(static_cast<std::size_t>(below(max_length + 1)), ' ');
        for (char& c : result) c = kAlphabet[below(3)];
        return result;
    }

    // Mostly short texts where matches crowd together; now and then one up to 255 long.
    std::string subject() { return text(below(8) == 0 ? static_cast<int>(kMaxText) : 12); }

    // Mostly small positions and limits; now and then any byte.
    int byte() { return below(4) == 0 ? below(256) : below(15); }

private:
    std::mt19937 engine_;
};

TEST(SearchProperty, EveryRoutineAgreesWithTheReference) {
    Draw draw(20261215);
    for (int round = 0; round < kRounds; ++round) {
        const std::string pattern = draw.text(4);
        const std::string text = draw.subject();
        const std::string replacement = draw.text(3);
        const int byte = draw.byte();
        const int n = draw.below(6);
        const auto b = static_cast<std::uint8_t>(byte);
        const ShortString p = ss(pattern), t = ss(text);

        SCOPED_TRACE("pattern \"" + pattern + "\", text \"" + text + "\", byte " + std::to_string(byte) + ", n " +
                     std::to_string(n) + ", replacement \"" + replacement + "\"");
        ASSERT_EQ(POSSTART(p, t, b), first_from(pattern, text, byte, literal_at));
        ASSERT_EQ(POSRL(p, t, b), ref_posrl(pattern, text, byte));
        ASSERT_EQ(POSJOLLY(p, t, b), first_from(pattern, text, byte, jolly_at));
        ASSERT_EQ(POSJOLLYRL(p, t, b), last_within(pattern, text, byte, jolly_at));
        ASSERT_EQ(CONTA(p, t, b, true), ref_conta(pattern, text, byte, true));
        ASSERT_EQ(CONTA(p, t, b, false), ref_conta(pattern, text, byte, false));
        const auto count = static_cast<std::uint8_t>(n);
        ASSERT_EQ(SOSTITUISCILR(count, p, ss(replacement), t).view(), ref_replace_lr(n, pattern, replacement, text));
        ASSERT_EQ(SOSTITUISCIRL(count, p, ss(replacement), t).view(), ref_replace_rl(n, pattern, replacement, text));
    }
}

} // namespace
