// The file named for removal on a signal: what the handlers' call removes.
#include "platform/system/signal_cleanup.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace {

TEST(FileRemovedOnSignal, OnlyTheNamedFileGoesAndOnlyOnce) {
    TempDir dir;
    dir.write("named", "x");
    dir.write("other", "x");
    ASSERT_TRUE(setFileRemovedOnSignal(dir.file("named").c_str()));
    removeFileOnSignal();
    EXPECT_FALSE(dir.exists("named"));
    EXPECT_TRUE(dir.exists("other"));
    // The name is forgotten: a file made again under it stays.
    dir.write("named", "x");
    removeFileOnSignal();
    EXPECT_TRUE(dir.exists("named"));
}

TEST(FileRemovedOnSignal, AClearedOrOverlongNameRemovesNothing) {
    TempDir dir;
    dir.write("saved", "x");
    ASSERT_TRUE(setFileRemovedOnSignal(dir.file("saved").c_str()));
    clearFileRemovedOnSignal();
    removeFileOnSignal();
    EXPECT_TRUE(dir.exists("saved"));

    ASSERT_TRUE(setFileRemovedOnSignal(dir.file("saved").c_str()));
    std::string overlong = dir.path() + "/" + std::string(kLongestPathRemovedOnSignal, 'x');
    EXPECT_FALSE(setFileRemovedOnSignal(overlong.c_str()));
    removeFileOnSignal();
    EXPECT_TRUE(dir.exists("saved"));
}

}  // namespace
