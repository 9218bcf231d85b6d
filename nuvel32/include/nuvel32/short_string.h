// ShortString: the library's text type, a counted string of at most 255 single-byte
// characters held in a fixed 256-byte buffer. It never touches the heap, and its
// characters are always followed by a zero byte (c_str()). It is made from any standard
// text (std::string, std::string_view, a C string; a null pointer gives the empty text) or
// a list of characters, a longer input being cut to its first 255 characters; it converts
// to std::string_view and to std::string (str(), or std::string(s) explicitly), compares
// and orders byte by byte with ShortString and standard texts, prints with << (and with
// std::format where the standard library has it), hashes (std::hash<ShortString>) and
// iterates over its characters.
//
// The cut at 255: fits(text) tells whether a text is taken whole, cut_off(text) gives the
// characters that would be dropped, and room() how many characters a ShortString can still
// take. Check before handing a longer text to a routine when the cut matters.
//
// TextView: how the routines take their input texts. It looks at the caller's characters
// without copying them, shows at most the first 255 of them, and is made from the same
// texts as ShortString (ShortString included). It is valid as long as the text it looks at,
// so it is a parameter type: keep a ShortString to hold a text. Compilers that know owner
// and view types (clang) warn when a view is left looking at a temporary.
//
// The members with std::string's names behave as std::string's: positions are 0-based
// std::size_t, npos means "not found" or "to the end", and a position past size() is
// std::out_of_range (at, substr, insert, erase, copy), as the standard's members do; a
// program built without exceptions ends there, as the standard library's does. What would
// pass 255 characters is cut there.
//
// The library's routines count positions from 1, and the members that do the same say so
// in their names:
//   - at_position(pos): the character at pos (position 1 is the first), the character of
//     code 0 for a position outside the text;
//   - substr_at_position(start, count): a start of 0 counts as 1, a start past the end
//     gives the empty text, and the count is cut at the text's end;
//   - erase_at_position(start, count): a stretch that begins past the end (or at 0, or a
//     count of 0) deletes nothing; a stretch running past the end is cut there;
//   - insert_at_position(pos, text): the text before pos, the inserted text, then the
//     rest, cut to 255; a pos of 0 counts as 1, one past the end appends.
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
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_ranges)
#  include <ranges>
#endif
#if defined(__cpp_lib_format)
#  include <format>
#endif

// Owner and view types as the compilers' lifetime checks know them: clang then warns when a
// view (TextView, std::string_view) is left looking at a temporary ShortString or std::string.
#if defined(__has_cpp_attribute)
#  if __has_cpp_attribute(gsl::Owner) && __has_cpp_attribute(gsl::Pointer)
#    define NUVEL32_OWNER [[gsl::Owner(char)]]
#    define NUVEL32_VIEW [[gsl::Pointer(char)]]
#  endif
#endif
#if !defined(NUVEL32_OWNER)
#  define NUVEL32_OWNER
#  define NUVEL32_VIEW
#endif

namespace nuvel32 {

class ShortString;
class TextView;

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

// What a TextView meets in comparisons: any text but a ShortString, which compares as itself.
template <typename T>
concept ViewedText = OtherText<T> && !std::same_as<std::remove_cvref_t<T>, TextView>;

constexpr std::string_view view_of(const char* text) noexcept {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

template <StandardText T>
constexpr std::string_view view_of(const T& text) noexcept(std::is_nothrow_convertible_v<const T&, std::string_view>) {
    return text;
}

// Order of two texts byte by byte as unsigned values, then by length, as std::string's.
// Through compare(), which every standard library has (not all have string_view's <=>).
constexpr std::strong_ordering order(std::string_view a, std::string_view b) noexcept {
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// A position past the end: std::out_of_range as the standard's members throw it, or, in a
// program built without exceptions, the end of the program as the standard library's.
[[noreturn]] inline void out_of_range(const char* what) {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
    throw std::out_of_range(what);
#else
    (void)what;
    std::abort();
#endif
}

} // namespace detail

class NUVEL32_OWNER ShortString {
public:
    static constexpr std::size_t kMaxLength = 255;
    static constexpr std::size_t npos = std::string_view::npos;

    using value_type = char;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = char&;
    using const_reference = const char&;
    using pointer = char*;
    using const_pointer = const char*;
    using iterator = char*;
    using const_iterator = const char*;

    constexpr ShortString() noexcept { set_size(0); }
    constexpr ShortString(const char* text) noexcept { assign(detail::view_of(text)); } // NOLINT: implicit by design
    constexpr ShortString(std::string_view text) noexcept { assign(text); }             // NOLINT
    template <detail::StandardText T>
    constexpr ShortString(const T& text) noexcept(noexcept(detail::view_of(text))) { // NOLINT
        assign(detail::view_of(text));
    }
    constexpr ShortString(std::size_t count, char c) noexcept {
        const std::size_t n = (std::min)(count, kMaxLength);
        for (std::size_t i = 0; i < n; ++i) chars_[i] = c;
        set_size(n);
    }
    // The characters listed, as std::string{'a', 'b'} gives "ab".
    constexpr ShortString(std::initializer_list<char> chars) noexcept
        : ShortString(std::string_view(chars.begin(), chars.size())) {}

    // Length in characters, 0 to 255.
    constexpr std::size_t size() const noexcept { return kMaxLength - static_cast<unsigned char>(chars_[kMaxLength]); }
    constexpr std::size_t length() const noexcept { return size(); }
    static constexpr std::size_t max_size() noexcept { return kMaxLength; }
    [[nodiscard]] constexpr bool empty() const noexcept { return size() == 0; }
    constexpr std::string_view view() const noexcept { return {chars_, size()}; }
    constexpr operator std::string_view() const noexcept { return view(); } // NOLINT: implicit by design
    // The characters, followed by a zero byte.
    constexpr const char* data() const noexcept { return chars_; }
    constexpr char* data() noexcept { return chars_; }
    constexpr const char* c_str() const noexcept { return chars_; }

    constexpr const char* begin() const noexcept { return chars_; }
    constexpr const char* end() const noexcept { return chars_ + size(); }
    constexpr char* begin() noexcept { return chars_; }
    constexpr char* end() noexcept { return chars_ + size(); }

    // 0-based access, as in the standard containers; the caller keeps i below size()
    // (s[s.size()] reads the zero byte after the characters).
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }
    constexpr char& operator[](std::size_t i) noexcept { return chars_[i]; }
    // The first and the last character; the text is not empty.
    constexpr char front() const noexcept { return chars_[0]; }
    constexpr char& front() noexcept { return chars_[0]; }
    constexpr char back() const noexcept { return chars_[size() - 1]; }
    constexpr char& back() noexcept { return chars_[size() - 1]; }

    // 0-based checked access, as std::string::at: std::out_of_range when i >= size().
    constexpr char at(std::size_t i) const {
        if (i >= size()) detail::out_of_range("nuvel32::ShortString::at: index past the end");
        return chars_[i];
    }
    constexpr char& at(std::size_t i) {
        if (i >= size()) detail::out_of_range("nuvel32::ShortString::at: index past the end");
        return chars_[i];
    }

    // The character at 1-based pos, as the library's routines count; the character of code
    // 0 when pos is 0 or past the end.
    [[nodiscard]] constexpr char at_position(std::size_t pos) const noexcept {
        return pos >= 1 && pos <= size() ? chars_[pos - 1] : '\0';
    }

    // A std::string with the same characters. The conversion is explicit, as std::string's
    // own from std::string_view is: an implicit one would make every call of a function
    // overloaded for both std::string and std::string_view ambiguous.
    [[nodiscard]] std::string str() const { return std::string(view()); }
    explicit operator std::string() const { return str(); }

    // How many more characters the text can take before the cut at 255.
    [[nodiscard]] constexpr std::size_t room() const noexcept { return kMaxLength - size(); }

    // Sets the length; new characters (when growing) are whatever the buffer held, so
    // callers that grow write them next. The length is cut to 255.
    constexpr void resize(std::size_t n) noexcept { set_size((std::min)(n, kMaxLength)); }
    // Sets the length, new characters being c, as std::string::resize(n, c).
    constexpr void resize(std::size_t n, char c) noexcept {
        const std::size_t from = size();
        const std::size_t to = (std::min)(n, kMaxLength);
        for (std::size_t i = from; i < to; ++i) chars_[i] = c;
        set_size(to);
    }
    constexpr void clear() noexcept { set_size(0); }

    // Appends, cutting the result at 255 characters.
    constexpr ShortString& append(std::string_view text) noexcept {
        const std::size_t length = size();
        const std::size_t n = (std::min)(kMaxLength - length, text.size());
        for (std::size_t i = 0; i < n; ++i) chars_[length + i] = text[i];
        set_size(length + n);
        return *this;
    }
    constexpr ShortString& push_back(char c) noexcept {
        const std::size_t length = size();
        if (length < kMaxLength) {
            chars_[length] = c;
            set_size(length + 1);
        }
        return *this;
    }
    constexpr void pop_back() noexcept { set_size(size() - 1); }
    constexpr ShortString& operator+=(const ShortString& other) noexcept { return append(other.view()); }
    template <detail::OtherText T>
    constexpr ShortString& operator+=(const T& other) noexcept(noexcept(detail::view_of(other))) {
        return append(detail::view_of(other));
    }
    constexpr ShortString& operator+=(char c) noexcept { return push_back(c); }

    // ---- The standard's members: 0-based positions ------------------------------------

    // The first position of text (or c) at or after pos; npos when there is none.
    [[nodiscard]] constexpr std::size_t find(std::string_view text, std::size_t pos = 0) const noexcept {
        return view().find(text, pos);
    }
    [[nodiscard]] constexpr std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    // The last position of text (or c) at or before pos; npos when there is none.
    [[nodiscard]] constexpr std::size_t rfind(std::string_view text, std::size_t pos = npos) const noexcept {
        return view().rfind(text, pos);
    }
    [[nodiscard]] constexpr std::size_t rfind(char c, std::size_t pos = npos) const noexcept {
        return view().rfind(c, pos);
    }
    [[nodiscard]] constexpr bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
    [[nodiscard]] constexpr bool starts_with(char c) const noexcept { return view().starts_with(c); }
    [[nodiscard]] constexpr bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }
    [[nodiscard]] constexpr bool ends_with(char c) const noexcept { return view().ends_with(c); }
    [[nodiscard]] constexpr bool contains(std::string_view text) const noexcept { return find(text) != npos; }
    [[nodiscard]] constexpr bool contains(char c) const noexcept { return find(c) != npos; }
    [[nodiscard]] constexpr int compare(std::string_view text) const noexcept { return view().compare(text); }

    // count characters from pos (to the end with npos); std::out_of_range when pos > size().
    [[nodiscard]] constexpr ShortString substr(std::size_t pos = 0, std::size_t count = npos) const {
        check_position(pos, "nuvel32::ShortString::substr: position past the end");
        return ShortString(view().substr(pos, count));
    }
    // Copies up to count characters from pos into dest (no zero byte added) and tells how
    // many; std::out_of_range when pos > size().
    constexpr std::size_t copy(char* dest, std::size_t count, std::size_t pos = 0) const {
        check_position(pos, "nuvel32::ShortString::copy: position past the end");
        const std::size_t n = (std::min)(count, size() - pos);
        for (std::size_t i = 0; i < n; ++i) dest[i] = chars_[pos + i];
        return n;
    }
    // Inserts text before pos, cutting the result at 255; std::out_of_range when pos > size().
    constexpr ShortString& insert(std::size_t pos, std::string_view text) {
        check_position(pos, "nuvel32::ShortString::insert: position past the end");
        insert_before(pos, text);
        return *this;
    }
    constexpr ShortString& insert(std::size_t pos, std::size_t count, char c) {
        check_position(pos, "nuvel32::ShortString::insert: position past the end");
        insert_before(pos, ShortString(count, c).view());
        return *this;
    }
    // Removes count characters from pos (up to the end with npos); std::out_of_range when
    // pos > size().
    constexpr ShortString& erase(std::size_t pos = 0, std::size_t count = npos) {
        check_position(pos, "nuvel32::ShortString::erase: position past the end");
        erase_from(pos, count);
        return *this;
    }

    // ---- The library's members: 1-based positions (see top of file) --------------------

    // The part of the text from 1-based start, count characters long.
    [[nodiscard]] constexpr ShortString substr_at_position(std::size_t start, std::size_t count) const noexcept {
        if (start < 1) start = 1;
        if (count == 0 || start > size()) return {};
        return ShortString(view().substr(start - 1, count));
    }
    // Deletes count characters from 1-based start.
    constexpr void erase_at_position(std::size_t start, std::size_t count) noexcept {
        if (start < 1 || count == 0 || start > size()) return;
        erase_from(start - 1, count);
    }
    // Inserts text before 1-based pos; a pos of 0 counts as 1, one past the end appends.
    constexpr void insert_at_position(std::size_t pos, std::string_view text) noexcept {
        if (pos < 1) pos = 1;
        insert_before((std::min)(pos - 1, size()), text);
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
        return detail::order(a.view(), b.view());
    }
    template <detail::OtherText T>
    friend constexpr std::strong_ordering operator<=>(const ShortString& a,
                                                      const T& b) noexcept(noexcept(detail::view_of(b))) {
        return detail::order(a.view(), detail::view_of(b));
    }

    // Concatenation, cut at 255 characters: a short string followed by any text, or a C
    // string followed by a short string (as "x" + std::string gives a std::string). A
    // standard string takes a short string with its own append or +=.
    [[nodiscard]] friend constexpr ShortString operator+(ShortString a, const ShortString& b) noexcept {
        a.append(b.view());
        return a;
    }
    template <detail::OtherText T>
    [[nodiscard]] friend constexpr ShortString operator+(ShortString a,
                                                         const T& b) noexcept(noexcept(detail::view_of(b))) {
        a.append(detail::view_of(b));
        return a;
    }
    template <detail::CString T>
    [[nodiscard]] friend constexpr ShortString operator+(const T& a, const ShortString& b) noexcept {
        ShortString result(detail::view_of(a));
        result.append(b.view());
        return result;
    }
    [[nodiscard]] friend constexpr ShortString operator+(ShortString a, char c) noexcept { return a.push_back(c); }

    // Writes the characters as they are (zero bytes included), honouring the stream's width.
    template <typename Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out,
                                                        const ShortString& text) {
        return out << text.view();
    }

private:
    // The length is kept in the last byte as the room left (255 minus the length), so a
    // full text's zero byte after its characters is that same last byte.
    constexpr void set_size(std::size_t n) noexcept {
        chars_[n] = '\0';
        chars_[kMaxLength] = static_cast<char>(kMaxLength - n);
    }
    constexpr void assign(std::string_view text) noexcept {
        const std::size_t n = (std::min)(text.size(), kMaxLength);
        for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
        set_size(n);
    }
    constexpr void check_position(std::size_t pos, const char* what) const {
        if (pos > size()) detail::out_of_range(what);
    }
    constexpr void insert_before(std::size_t at, std::string_view text) noexcept {
        ShortString result(view().substr(0, at)); // text may look into this one
        result.append(text);
        result.append(view().substr(at));
        *this = result;
    }
    constexpr void erase_from(std::size_t from, std::size_t count) noexcept {
        const std::size_t length = size();
        const std::size_t n = (std::min)(count, length - from);
        for (std::size_t i = from; i + n < length; ++i) chars_[i] = chars_[i + n];
        set_size(length - n);
    }

    char chars_[kMaxLength + 1] = {};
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
class NUVEL32_VIEW TextView {
public:
    static constexpr std::size_t kMaxLength = ShortString::kMaxLength;
    static constexpr std::size_t npos = std::string_view::npos;

    using value_type = char;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = const char&;
    using const_pointer = const char*;
    using iterator = const char*;
    using const_iterator = const char*;

    constexpr TextView() noexcept = default;
    constexpr TextView(const char* text) noexcept : TextView(detail::view_of(text)) {} // NOLINT: implicit by design
    constexpr TextView(std::string_view text) noexcept                                 // NOLINT
        : chars_(text.data()), length_((std::min)(text.size(), kMaxLength)) {}
    template <detail::StandardText T>
    constexpr TextView(const T& text) noexcept(noexcept(detail::view_of(text))) // NOLINT
        : TextView(detail::view_of(text)) {}
    constexpr TextView(const ShortString& text) noexcept : chars_(text.data()), length_(text.size()) {} // NOLINT

    constexpr std::size_t size() const noexcept { return length_; }
    constexpr std::size_t length() const noexcept { return length_; }
    [[nodiscard]] constexpr bool empty() const noexcept { return length_ == 0; }
    constexpr std::string_view view() const noexcept { return {chars_, length_}; }
    constexpr operator std::string_view() const noexcept { return view(); } // NOLINT: implicit by design
    constexpr const char* data() const noexcept { return chars_; }
    constexpr const char* begin() const noexcept { return chars_; }
    constexpr const char* end() const noexcept { return chars_ + length_; }

    // 0-based access; the caller keeps i below size().
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }
    constexpr char front() const noexcept { return chars_[0]; }
    constexpr char back() const noexcept { return chars_[length_ - 1]; }
    // 0-based checked access: std::out_of_range when i >= size().
    constexpr char at(std::size_t i) const {
        if (i >= length_) detail::out_of_range("nuvel32::TextView::at: index past the end");
        return chars_[i];
    }
    // The character at 1-based pos; the character of code 0 when pos is 0 or past the end.
    [[nodiscard]] constexpr char at_position(std::size_t pos) const noexcept {
        return pos >= 1 && pos <= length_ ? chars_[pos - 1] : '\0';
    }
    // A std::string with the characters seen.
    [[nodiscard]] std::string str() const { return std::string(view()); }

    // Equality and order of the characters seen, as ShortString's, with any text.
    friend constexpr bool operator==(TextView a, TextView b) noexcept { return a.view() == b.view(); }
    template <detail::ViewedText T>
    friend constexpr bool operator==(TextView a, const T& b) noexcept(noexcept(detail::view_of(b))) {
        return a.view() == detail::view_of(b);
    }
    friend constexpr std::strong_ordering operator<=>(TextView a, TextView b) noexcept {
        return detail::order(a.view(), b.view());
    }
    template <detail::ViewedText T>
    friend constexpr std::strong_ordering operator<=>(TextView a, const T& b) noexcept(noexcept(detail::view_of(b))) {
        return detail::order(a.view(), detail::view_of(b));
    }

    // Writes the characters seen, honouring the stream's width.
    template <typename Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out, TextView text) {
        return out << text.view();
    }

private:
    const char* chars_ = nullptr;
    std::size_t length_ = 0;
};

} // namespace nuvel32

// Hashes the characters as std::hash<std::string_view> does, so a short string, a view and a
// standard text with the same characters hash alike.
template <>
struct std::hash<nuvel32::ShortString> {
    std::size_t operator()(const nuvel32::ShortString& text) const noexcept {
        return std::hash<std::string_view>{}(text.view());
    }
};
template <>
struct std::hash<nuvel32::TextView> {
    std::size_t operator()(nuvel32::TextView text) const noexcept { return std::hash<std::string_view>{}(text.view()); }
};

// A short string and a view meet std::string_view in the standard's comparison concepts
// (equality_comparable_with, totally_ordered_with) and so in std::ranges::find and
// lower_bound with a std::string_view key: their common reference is std::string_view.
template <template <typename> class TQual, template <typename> class UQual>
struct std::basic_common_reference<nuvel32::ShortString, std::string_view, TQual, UQual> {
    using type = std::string_view;
};
template <template <typename> class TQual, template <typename> class UQual>
struct std::basic_common_reference<std::string_view, nuvel32::ShortString, TQual, UQual> {
    using type = std::string_view;
};
template <template <typename> class TQual, template <typename> class UQual>
struct std::basic_common_reference<nuvel32::TextView, std::string_view, TQual, UQual> {
    using type = std::string_view;
};
template <template <typename> class TQual, template <typename> class UQual>
struct std::basic_common_reference<std::string_view, nuvel32::TextView, TQual, UQual> {
    using type = std::string_view;
};
template <>
struct std::common_type<nuvel32::ShortString, std::string_view> {
    using type = std::string_view;
};
template <>
struct std::common_type<std::string_view, nuvel32::ShortString> {
    using type = std::string_view;
};
template <>
struct std::common_type<nuvel32::TextView, std::string_view> {
    using type = std::string_view;
};
template <>
struct std::common_type<std::string_view, nuvel32::TextView> {
    using type = std::string_view;
};

#if defined(__cpp_lib_ranges)
// A view's iterators point into the caller's text, not into the view: they outlive it.
template <>
inline constexpr bool std::ranges::enable_borrowed_range<nuvel32::TextView> = true;
#endif

#if defined(__cpp_lib_format)
// std::format("{:>10}", text): the format options of std::string_view.
template <>
struct std::formatter<nuvel32::ShortString, char> : std::formatter<std::string_view, char> {
    template <typename FormatContext>
    auto format(const nuvel32::ShortString& text, FormatContext& context) const {
        return std::formatter<std::string_view, char>::format(text.view(), context);
    }
};
template <>
struct std::formatter<nuvel32::TextView, char> : std::formatter<std::string_view, char> {
    template <typename FormatContext>
    auto format(nuvel32::TextView text, FormatContext& context) const {
        return std::formatter<std::string_view, char>::format(text.view(), context);
    }
};
#endif

#endif
