// The string routines work in fixed buffers only. This file replaces the global operator
// new and delete of the whole test program with counting ones (they still allocate through
// malloc, so the other tests run as before) and checks that no routine asks for memory.
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

using namespace nuvel32;

namespace {

// Calls every string routine on the given texts (short strings or standard strings) and
// folds the results together, so that each call has an observable effect.
template <typename Text>
unsigned run_every_routine(const Text& pattern, const Text& text, std::uint8_t byte) {
    unsigned sum = 0;
    ShortString head, tail;
    TESTA_CODA(text, pattern, head, tail);
    sum += static_cast<unsigned>(head.size() + tail.size());
    sum += static_cast<unsigned>(FDELETE(text, byte, 3).size() + SINGLE(text).size());

    sum += POSRL(pattern, text, byte) + POSSTART(pattern, text, byte) + POSJOLLY(pattern, text, byte);
    sum += POSJOLLYRL(pattern, text, byte) + CONTA(pattern, text, byte, true) + CONTA(pattern, text, byte, false);

    sum += static_cast<unsigned>(SOSTITUISCILR(byte, pattern, text, text).size());
    sum += static_cast<unsigned>(SOSTITUISCIRL(byte, pattern, text, text).size());
    sum += static_cast<unsigned>(COPYRL(text, byte, 40).size() + FREECHAR(pattern, text).size());
    ShortString reversed = text;
    REVERSE(reversed);
    sum += static_cast<unsigned>(FREVERSE(reversed).size());

    std::int16_t s1 = 1, s2 = 2;
    std::int32_t l1 = 3, l2 = 4;
    std::uint8_t b1 = 5, b2 = 6;
    char c1 = 'a', c2 = 'b';
    ShortString t1 = pattern, t2 = text;
    EXCHANGE(s1, s2);
    EXCHANGE(l1, l2);
    EXCHANGE(b1, b2);
    EXCHANGE(c1, c2);
    EXCHANGE(t1, t2);
    sum += static_cast<unsigned>(s1 + l1 + b1 + c1) + static_cast<unsigned>(t1.size());

    sum += static_cast<unsigned>(UNION(pattern, text).size() + INTERSECTION(pattern, text).size());
    for (char c : text) sum += LETTERS(c) + DIGITS(c) + static_cast<unsigned char>(LOWCASE(c));
    sum += BOOL(byte != 0);
    sum += static_cast<unsigned char>(STRINGTOPCHAR(text)[0]);
    return sum;
}

TEST(NoHeap, TheCounterSeesAnAllocation) {
    const long before = g_allocations.load();
    int* volatile probe = new int(7);
    delete probe;
    EXPECT_EQ(g_allocations.load() - before, 1);
}

TEST(NoHeap, NoStringRoutineAllocates) {
    // Every input is built before counting starts.
    const ShortString patterns[] = {"", "a", "ab", "a?b", "??", "x", ShortString(255, 'x'), "\xff", "/"};
    const ShortString texts[] = {
        "", "a", "aab/b?ab", "banana", ShortString(254, 'x'), ShortString(255, 'x'), ShortString(255, '?')};
    const std::uint8_t bytes[] = {0, 1, 2, 7, 254, 255};
    // The same texts as standard strings, and one longer than 255 characters: the routines
    // look at them in place and make no standard string of their own.
    std::vector<std::string> standard_patterns(std::begin(patterns), std::end(patterns));
    std::vector<std::string> standard_texts(std::begin(texts), std::end(texts));
    standard_texts.emplace_back(300, 'x');

    const long before = g_allocations.load();
    unsigned sum = 0;
    for (const auto& pattern : patterns)
        for (const auto& text : texts)
            for (std::uint8_t byte : bytes) sum += run_every_routine(pattern, text, byte);
    for (const auto& pattern : standard_patterns)
        for (const auto& text : standard_texts)
            for (std::uint8_t byte : bytes) sum += run_every_routine(pattern, text, byte);
    const long allocations = g_allocations.load() - before;

    EXPECT_EQ(allocations, 0);
    EXPECT_NE(sum, 0u);
}

} // namespace
