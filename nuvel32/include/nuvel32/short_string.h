// ShortString: the library's text type, a counted string of at most 255 single-byte
// characters held in a fixed 256-byte buffer (255 characters and the length). It never
// touches the heap, and data() is not zero-terminated. It is made from any standard text
// (std::string, std::string_view, a C string; a null pointer gives the empty text), a
// longer input being cut to its first 255 characters; it converts to std::string_view and
// to std::string (str(), or std::string(s) explicitly), compares and orders
// byte by byte with ShortString and standard texts, prints with <<, hashes
// (std::hash<ShortString>) and iterates over its characters.
//
// The cut at 255: fits(text) tells whether a text is taken whole, cut_off(text) gives the
// characters that would be dropped, and room() how many characters a ShortString can still
// take. Check before handing a longer text to a routine when the cut matters.
//
// TextView: how the routines take their input texts. It looks at the caller's characters
// without copying them, shows at most the first 255 of them, and is made from the same
// texts as ShortString (ShortString included). It is valid as long as the text it looks at,
// so it is a parameter type: keep a ShortString to hold a text.
//
// Member access follows the standard containers: operator[] is 0-based and unchecked, at()
// is 0-based and throws std::out_of_range past the end. The library's routines count
// positions from 1; at_position(pos) reads by such a position (position 1 is the first
// character) and gives the character of code 0 for a position outside the text. The three
// editing operations below count from 1 as well and follow the library's rules for taking
// part of a text, deleting and inserting:
//   - copy(start, count): a start below 1 counts as 1, a start past the end gives the empty
//     text, and the count is cut at the text's end;
//   - remove(start, count): a stretch that begins past the end (or before 1, or a count
//     below 1) deletes nothing; a stretch running past the end is cut there;
//   - insert(pos, text): the text before pos, the inserted text, then the rest, cut to 255.
//
// The headers need C++20 (concepts, three-way comparison): compile with -std=c++20 or later.
#ifndef NUVEL32_SHORT_STRING_H
#define NUVEL32_SHORT_STRING_H

// First, so that an older language level stops here with one clear message.
#include <nuvel32/export.h>

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace nuvel32 {

class ShortString;

namespace detail {

// A text given as a C string: a pointer, a character array or a literal. These read up to
// their zero byte, and a null pointer reads as the empty text.
template <typename T>
concept CString = std::is_convertible_v<const T&, const char*>;

// Any other standard text: whatever converts to std::string_view (std::string,
// std::string_view, the library's TextView).
template <typename T>
concept StandardText = std::is_convertible_v<const T&, std::string_view> && !CString<T> &&
                       !std::same_as<std::remove_cvref_t<T>, ShortString>;

// What a short string meets in comparisons, concatenation and appending.
template <typename T>
concept OtherText = CString<T> || StandardText<T>;

constexpr std::string_view view_of(const char* text) noexcept {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

template <StandardText T>
constexpr std::string_view view_of(const T& text) noexcept(std::is_nothrow_convertible_v<const T&, std::string_view>) {
    return text;
}

} // namespace detail

class ShortString {
public:
    static constexpr std::size_t kMaxLength = 255;

    using value_type = char;
    using size_type = std::size_t;
    using iterator = char*;
    using const_iterator = const char*;

    constexpr ShortString() noexcept = default;
    constexpr ShortString(const char* text) noexcept { assign(detail::view_of(text)); } // NOLINT: implicit by design
    constexpr ShortString(std::string_view text) noexcept { assign(text); }             // NOLINT
    template <detail::StandardText T>
    constexpr ShortString(const T& text) noexcept(noexcept(detail::view_of(text))) { // NOLINT
        assign(detail::view_of(text));
    }
    constexpr ShortString(std::size_t count, char c) noexcept {
        length_ = static_cast<std::uint8_t>((std::min)(count, kMaxLength));
        for (std::size_t i = 0; i < length_; ++i) chars_[i] = c;
    }

    // Length in characters, 0 to 255.
    constexpr std::size_t size() const noexcept { return length_; }
    constexpr bool empty() const noexcept { return length_ == 0; }
    constexpr std::string_view view() const noexcept { return {chars_, length_}; }
    constexpr operator std::string_view() const noexcept { return view(); } // NOLINT: implicit by design
    constexpr const char* data() const noexcept { return chars_; }
    constexpr char* data() noexcept { return chars_; }

    constexpr const char* begin() const noexcept { return chars_; }
    constexpr const char* end() const noexcept { return chars_ + length_; }
    constexpr char* begin() noexcept { return chars_; }
    constexpr char* end() noexcept { return chars_ + length_; }

    // 0-based access, as in the standard containers; the caller keeps i below size().
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }
    constexpr char& operator[](std::size_t i) noexcept { return chars_[i]; }

    // 0-based checked access, as std::string::at: std::out_of_range when i >= size().
    constexpr char at(std::size_t i) const {
        if (i >= length_) throw std::out_of_range("nuvel32::ShortString::at: index past the end");
        return chars_[i];
    }
    constexpr char& at(std::size_t i) {
        if (i >= length_) throw std::out_of_range("nuvel32::ShortString::at: index past the end");
        return chars_[i];
    }

    // The character at 1-based pos, as the library's routines count; the character of code
    // 0 when pos is 0 or past the end.
    constexpr char at_position(std::size_t pos) const noexcept {
        return pos >= 1 && pos <= length_ ? chars_[pos - 1] : '\0';
    }

    // A std::string with the same characters. The conversion is explicit, as std::string's
    // own from std::string_view is: an implicit one would make every call of a function
    // overloaded for both std::string and std::string_view ambiguous.
    std::string str() const { return std::string(chars_, length_); }
    explicit operator std::string() const { return str(); }

    // How many more characters the text can take before the cut at 255.
    constexpr std::size_t room() const noexcept { return kMaxLength - length_; }

    // Sets the length; new characters (when growing) are whatever the buffer held, so
    // callers that grow write them next. The length is cut to 255.
    constexpr void resize(std::size_t n) noexcept { length_ = static_cast<std::uint8_t>((std::min)(n, kMaxLength)); }
    constexpr void clear() noexcept { length_ = 0; }

    // Appends, cutting the result at 255 characters.
    constexpr ShortString& append(std::string_view text) noexcept {
        std::size_t room = kMaxLength - length_;
        std::size_t n = (std::min)(room, text.size());
        for (std::size_t i = 0; i < n; ++i) chars_[length_ + i] = text[i];
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    constexpr ShortString& push_back(char c) noexcept {
        if (length_ < kMaxLength) chars_[length_++] = c;
        return *this;
    }
    constexpr ShortString& operator+=(const ShortString& other) noexcept { return append(other.view()); }
    template <detail::OtherText T>
    constexpr ShortString& operator+=(const T& other) noexcept(noexcept(detail::view_of(other))) {
        return append(detail::view_of(other));
    }
    constexpr ShortString& operator+=(char c) noexcept { return push_back(c); }

    // The part of the text from 1-based start, count characters long (see top of file).
    constexpr ShortString copy(std::int32_t start, std::int32_t count) const noexcept {
        if (start < 1) start = 1;
        if (count <= 0 || static_cast<std::size_t>(start) > length_) return {};
        std::size_t from = static_cast<std::size_t>(start) - 1;
        std::size_t n = (std::min<std::size_t>)(static_cast<std::size_t>(count), length_ - from);
        return ShortString(std::string_view(chars_ + from, n));
    }

    // Deletes count characters from 1-based start (see top of file).
    constexpr void remove(std::int32_t start, std::int32_t count) noexcept {
        if (start < 1 || count <= 0 || static_cast<std::size_t>(start) > length_) return;
        std::size_t from = static_cast<std::size_t>(start) - 1;
        std::size_t n = (std::min<std::size_t>)(static_cast<std::size_t>(count), length_ - from);
        for (std::size_t i = from; i + n < length_; ++i) chars_[i] = chars_[i + n];
        length_ = static_cast<std::uint8_t>(length_ - n);
    }

    // Inserts text before 1-based pos; a pos below 1 counts as 1, one past the end appends.
    constexpr void insert(std::int32_t pos, std::string_view text) noexcept {
        if (pos < 1) pos = 1;
        std::size_t at = (std::min<std::size_t>)(static_cast<std::size_t>(pos) - 1, length_);
        ShortString result(std::string_view(chars_, at));
        result.append(text);
        result.append(std::string_view(chars_ + at, length_ - at));
        *this = result;
    }

    // Equality and order are those of the bytes as unsigned values, then of the lengths,
    // as with std::string; the other side may be any text (!=, >, <= and the rest follow).
    friend constexpr bool operator==(const ShortString& a, const ShortString& b) noexcept {
        return a.view() == b.view();
    }
    template <detail::OtherText T>
    friend constexpr bool operator==(const ShortString& a, const T& b) noexcept(noexcept(detail::view_of(b))) {
        return a.view() == detail::view_of(b);
    }
    friend constexpr std::strong_ordering operator<=>(const ShortString& a, const ShortString& b) noexcept {
        return a.view() <=> b.view();
    }
    template <detail::OtherText T>
    friend constexpr std::strong_ordering operator<=>(const ShortString& a,
                                                      const T& b) noexcept(noexcept(detail::view_of(b))) {
        return a.view() <=> detail::view_of(b);
    }

    // Concatenation, cut at 255 characters: a short string followed by any text, or a C
    // string followed by a short string (as "x" + std::string gives a std::string). A
    // standard string takes a short string with its own append or +=.
    friend constexpr ShortString operator+(ShortString a, const ShortString& b) noexcept {
        a.append(b.view());
        return a;
    }
    template <detail::OtherText T>
    friend constexpr ShortString operator+(ShortString a, const T& b) noexcept(noexcept(detail::view_of(b))) {
        a.append(detail::view_of(b));
        return a;
    }
    template <detail::CString T>
    friend constexpr ShortString operator+(const T& a, const ShortString& b) noexcept {
        ShortString result(detail::view_of(a));
        result.append(b.view());
        return result;
    }
    friend constexpr ShortString operator+(ShortString a, char c) noexcept { return a.push_back(c); }

    // Writes the characters as they are (zero bytes included), honouring the stream's width.
    template <typename Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out,
                                                        const ShortString& text) {
        return out << text.view();
    }

private:
    constexpr void assign(std::string_view text) noexcept {
        std::size_t n = (std::min)(text.size(), kMaxLength);
        for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
        length_ = static_cast<std::uint8_t>(n);
    }

    char chars_[kMaxLength] = {};
    std::uint8_t length_ = 0;
};

static_assert(sizeof(ShortString) == 256, "a short string is 255 characters and a length byte");

// True when the library takes the text whole: it holds at most 255 characters.
constexpr bool fits(std::string_view text) noexcept { return text.size() <= ShortString::kMaxLength; }

// The characters past the 255th, which the library drops; empty when the text fits.
constexpr std::string_view cut_off(std::string_view text) noexcept {
    return fits(text) ? std::string_view() : text.substr(ShortString::kMaxLength);
}

// An input text as the routines take it: the caller's characters, not copied, of which at
// most the first 255 are seen. Made implicitly from every text a ShortString is made from;
// it stays valid only while that text does.
class TextView {
public:
    static constexpr std::size_t kMaxLength = ShortString::kMaxLength;

    constexpr TextView() noexcept = default;
    constexpr TextView(const char* text) noexcept : TextView(detail::view_of(text)) {} // NOLINT: implicit by design
    constexpr TextView(std::string_view text) noexcept                                 // NOLINT
        : chars_(text.data()), length_((std::min)(text.size(), kMaxLength)) {}
    template <detail::StandardText T>
    constexpr TextView(const T& text) noexcept(noexcept(detail::view_of(text))) // NOLINT
        : TextView(detail::view_of(text)) {}
    constexpr TextView(const ShortString& text) noexcept : chars_(text.data()), length_(text.size()) {} // NOLINT

    constexpr std::size_t size() const noexcept { return length_; }
    constexpr bool empty() const noexcept { return length_ == 0; }
    constexpr std::string_view view() const noexcept { return {chars_, length_}; }
    constexpr operator std::string_view() const noexcept { return view(); } // NOLINT: implicit by design
    constexpr const char* data() const noexcept { return chars_; }
    constexpr const char* begin() const noexcept { return chars_; }
    constexpr const char* end() const noexcept { return chars_ + length_; }

    // 0-based access; the caller keeps i below size().
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }
    // 0-based checked access: std::out_of_range when i >= size().
    constexpr char at(std::size_t i) const {
        if (i >= length_) throw std::out_of_range("nuvel32::TextView::at: index past the end");
        return chars_[i];
    }
    // The character at 1-based pos; the character of code 0 when pos is 0 or past the end.
    constexpr char at_position(std::size_t pos) const noexcept {
        return pos >= 1 && pos <= length_ ? chars_[pos - 1] : '\0';
    }
    // A std::string with the characters seen.
    std::string str() const { return std::string(view()); }

private:
    const char* chars_ = nullptr;
    std::size_t length_ = 0;
};

} // namespace nuvel32

// Hashes the characters as std::hash<std::string_view> does, so a short string and a
// standard text with the same characters hash alike.
template <>
struct std::hash<nuvel32::ShortString> {
    std::size_t operator()(const nuvel32::ShortString& text) const noexcept {
        return std::hash<std::string_view>{}(text.view());
    }
};

#endif
