// A mapped file cut short by another program: the guarded pages it lost read as zeros and the
// guard says so, where an unguarded read of them ends the process.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "korvex/host/core/mapped_file_guard.h"

namespace korvex {
namespace {

class CutFile : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        char name[] = "/tmp/korvex_cut_file_XXXXXX";
        fd_ = ::mkstemp(name);
        ASSERT_GE(fd_, 0);
        ::unlink(name);
        const std::string text(3 * page_, 'x');
        ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        area_ = static_cast<volatile const char*>(::mmap(nullptr, 3 * page_, PROT_READ, MAP_PRIVATE, fd_, 0));
        ASSERT_NE(area_, MAP_FAILED);
    }
    void TearDown() override {
        ::munmap(const_cast<char*>(area_), 3 * page_);
        ::close(fd_);
    }
    void cut_to_one_page() { ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(page_)), 0); }

    std::size_t page_ = 0;
    int fd_ = -1;
    volatile const char* area_ = nullptr;
};

TEST_F(CutFile, GuardedPagesPastTheNewEndReadAsZerosAndTheGuardSaysSo) {
    const MappedFileGuard guard(const_cast<const char*>(area_), 3 * page_);
    ASSERT_TRUE(guard.active());
    EXPECT_EQ(area_[2 * page_], 'x');  // read before the cut: kept in this mapping's page
    cut_to_one_page();
    EXPECT_FALSE(guard.cut());
    EXPECT_EQ(area_[0], 'x');
    EXPECT_EQ(area_[page_ + 10], '\0');
    EXPECT_TRUE(guard.cut());
    EXPECT_EQ(area_[page_ + 11], '\0');
}

TEST_F(CutFile, AnUnguardedReadPastTheNewEndStillEndsTheProcess) {
    { const MappedFileGuard installs_the_handler(const_cast<const char*>(area_), page_); }
    cut_to_one_page();
    // Killed by the signal, or ended by a sanitizer's handler that was there first.
    EXPECT_DEATH(static_cast<void>(area_[2 * page_ + 1]), "");
}

}  // namespace
}  // namespace korvex
