// Directory searches when reading a directory fails part way: the search says so instead of
// taking the failure for the end of the directory, and SUBDIR reports it. The fault is
// injected at the link: this program's readdir calls (readdir64 with large-file support)
// go through the wrappers below, which fail on request.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <dirent.h>

#include <nuvel32/paths.h>
#include <platform/fs.h>

#include "fs_fixture.h"

namespace {

// Reads still allowed before every read fails with EIO; negative: no fault.
int reads_before_fault = -1;

void* read_or_fail(DIR* dir, void* (*real)(DIR*)) {
    if (reads_before_fault == 0) {
        errno = EIO;
        return nullptr;
    }
    if (reads_before_fault > 0) --reads_before_fault;
    return real(dir);
}

} // namespace

extern "C" {
void* __real_readdir(DIR* dir);
void* __real_readdir64(DIR* dir);
void* __wrap_readdir(DIR* dir) { return read_or_fail(dir, __real_readdir); }
void* __wrap_readdir64(DIR* dir) { return read_or_fail(dir, __real_readdir64); }
}

namespace {

using nuvel32::ShortString;

class ReadFault : public paths_test::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        for (const char* name : {"tree/A", "tree/B", "tree/C"}) make_dirs(name);
    }
    void TearDown() override {
        reads_before_fault = -1;
        TempTree::TearDown();
    }

    // Counts the entries a search of tree\*.* reports before it answers false.
    int count_entries(platform::DirectorySearch& search) const {
        platform::DirectoryEntry entry;
        int count = 0;
        const std::string pattern = win("tree") + "\\*.*";
        for (bool found = platform::FIND_FIRST(pattern, platform::SearchKinds::kEverything, search, entry); found;
             found = platform::FIND_NEXT(search, entry))
            ++count;
        platform::FIND_END(search);
        return count;
    }
};

TEST_F(ReadFault, SearchTellsAFailedReadFromTheEnd) {
    platform::DirectorySearch search;
    EXPECT_EQ(count_entries(search), 5); // ".", "..", A, B, C
    EXPECT_FALSE(search.failed);

    for (int reads : {0, 1, 3}) {
        reads_before_fault = reads;
        EXPECT_EQ(count_entries(search), reads) << "fault after " << reads << " reads";
        EXPECT_TRUE(search.failed) << "fault after " << reads << " reads";
    }

    // A new search starts clean.
    reads_before_fault = -1;
    EXPECT_EQ(count_entries(search), 5);
    EXPECT_FALSE(search.failed);
}

TEST_F(ReadFault, SubdirReportsADirectoryItCannotRead) {
    const ShortString list(std::string_view(win("list.dat")));
    ASSERT_EQ(nuvel32::SUBDIR(ShortString(std::string_view(win("tree"))), list), 0);
    reads_before_fault = 2;
    EXPECT_EQ(nuvel32::SUBDIR(ShortString(std::string_view(win("tree"))), list), 1);
}

} // namespace
