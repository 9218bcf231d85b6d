// ShortString: the library's text type, a counted string of at most 255 single-byte
// characters held in a fixed 256-byte buffer (255 characters and the length). It never
// touches the heap, and data() is not zero-terminated.
//
// Positions in the library's interface are 1-based. The three editing operations below
// follow the library's rules for taking part of a text, deleting and inserting:
//   - copy(start, count): a start below 1 counts as 1, a start past the end gives the empty
//     text, and the count is cut at the text's end;
//   - remove(start, count): a stretch that begins past the end (or before 1, or a count
//     below 1) deletes nothing; a stretch running past the end is cut there;
//   - insert(pos, text): the text before pos, the inserted text, then the rest, cut to 255.
#ifndef NUVEL32_SHORT_STRING_H
#define NUVEL32_SHORT_STRING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nuvel32 {

class ShortString {
public:
    static constexpr std::size_t kMaxLength = 255;

    constexpr ShortString() noexcept = default;
    constexpr ShortString(const char* text) noexcept { // NOLINT: implicit by design
        if (text != nullptr) assign(std::string_view(text));
    }
    constexpr ShortString(std::string_view text) noexcept { assign(text); } // NOLINT
    constexpr ShortString(std::size_t count, char c) noexcept {
        length_ = static_cast<std::uint8_t>(std::min(count, kMaxLength));
        for (std::size_t i = 0; i < length_; ++i) chars_[i] = c;
    }

    // Length in characters, 0 to 255.
    constexpr std::size_t size() const noexcept { return length_; }
    constexpr bool empty() const noexcept { return length_ == 0; }
    constexpr std::string_view view() const noexcept { return {chars_, length_}; }
    constexpr const char* data() const noexcept { return chars_; }
    constexpr char* data() noexcept { return chars_; }

    // 0-based access, as in the standard containers; the caller keeps i below size().
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }
    constexpr char& operator[](std::size_t i) noexcept { return chars_[i]; }

    // 1-based access as the library's routines count: position 1 is the first character.
    constexpr char at(std::size_t pos) const noexcept { return chars_[pos - 1]; }

    // Sets the length; new characters (when growing) are whatever the buffer held, so
    // callers that grow write them next. The length is cut to 255.
    constexpr void resize(std::size_t n) noexcept {
        length_ = static_cast<std::uint8_t>(std::min(n, kMaxLength));
    }
    constexpr void clear() noexcept { length_ = 0; }

    // Appends, cutting the result at 255 characters.
    constexpr ShortString& append(std::string_view text) noexcept {
        std::size_t room = kMaxLength - length_;
        std::size_t n = std::min(room, text.size());
        for (std::size_t i = 0; i < n; ++i) chars_[length_ + i] = text[i];
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    constexpr ShortString& push_back(char c) noexcept {
        if (length_ < kMaxLength) chars_[length_++] = c;
        return *this;
    }
    constexpr ShortString& operator+=(const ShortString& other) noexcept { return append(other.view()); }
    constexpr ShortString& operator+=(std::string_view other) noexcept { return append(other); }
    constexpr ShortString& operator+=(char c) noexcept { return push_back(c); }

    // The part of the text from 1-based start, count characters long (see top of file).
    constexpr ShortString copy(std::int32_t start, std::int32_t count) const noexcept {
        if (start < 1) start = 1;
        if (count <= 0 || static_cast<std::size_t>(start) > length_) return {};
        std::size_t from = static_cast<std::size_t>(start) - 1;
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), length_ - from);
        return ShortString(std::string_view(chars_ + from, n));
    }

    // Deletes count characters from 1-based start (see top of file).
    constexpr void remove(std::int32_t start, std::int32_t count) noexcept {
        if (start < 1 || count <= 0 || static_cast<std::size_t>(start) > length_) return;
        std::size_t from = static_cast<std::size_t>(start) - 1;
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), length_ - from);
        for (std::size_t i = from; i + n < length_; ++i) chars_[i] = chars_[i + n];
        length_ = static_cast<std::uint8_t>(length_ - n);
    }

    // Inserts text before 1-based pos; a pos below 1 counts as 1, one past the end appends.
    constexpr void insert(std::int32_t pos, std::string_view text) noexcept {
        if (pos < 1) pos = 1;
        std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(pos) - 1, length_);
        ShortString result(std::string_view(chars_, at));
        result.append(text);
        result.append(std::string_view(chars_ + at, length_ - at));
        *this = result;
    }

    friend constexpr bool operator==(const ShortString& a, const ShortString& b) noexcept {
        return a.view() == b.view();
    }
    friend constexpr bool operator!=(const ShortString& a, const ShortString& b) noexcept {
        return !(a == b);
    }
    friend constexpr ShortString operator+(ShortString a, const ShortString& b) noexcept {
        a.append(b.view());
        return a;
    }

private:
    constexpr void assign(std::string_view text) noexcept {
        std::size_t n = std::min(text.size(), kMaxLength);
        for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
        length_ = static_cast<std::uint8_t>(n);
    }

    char chars_[kMaxLength] = {};
    std::uint8_t length_ = 0;
};

static_assert(sizeof(ShortString) == 256, "a short string is 255 characters and a length byte");

} // namespace nuvel32

#endif
