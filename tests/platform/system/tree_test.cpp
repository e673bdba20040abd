// Walking a tree and comparing the bytes of two files found in it: the order
// of the paths, what each entry is taken for (links to directories never
// entered, special files never opened), and the byte comparison's answers.
#include "platform/system/tree.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace {

// Pairs check that comparePaths orders by path component first and only then by byte. "a/b" comes
// before "a-b" even though '-' is below '/' as a byte, because the component "a" is a prefix of
// "a-b". "b" comes before "\xc3\xa9" because 0x62 is below 0xc3 when compared unsigned. "A" comes
// before "a" because no case is folded.
TEST(TreePaths, OrderIsByComponentThenBytes) {
    // Each pair: the first comes before the second.
    const std::pair<const char*, const char*> ordered[] = {
        {"a", "a/b"},     {"a/b", "a-b"},       {"a/z", "a.c"},    {"a/b", "a/b/c"},  {"A", "a"},
        {"a/b/c", "a/c"}, {"x\xff", "x\xff/y"}, {"b", "\xc3\xa9"}, {"dir/x", "dir0"},
    };
    // Each pair is compared both ways, so the sign must flip as well as be nonzero.
    for (const auto& [first, second] : ordered) {
        EXPECT_LT(comparePaths(first, second), 0) << first << " / " << second;
        EXPECT_GT(comparePaths(second, first), 0) << first << " / " << second;
    }
    EXPECT_EQ(comparePaths("a/b", "a/b"), 0);
}

// Runs listTree on the root and hands its return code back through error. The entries are reduced
// to path and kind pairs so that whole listings compare with one EXPECT_EQ.
std::vector<std::pair<std::string, EntryKind>> listed(const std::string& root, int& error) {
    std::vector<TreeEntry> entries;
    error = listTree(toName(root).c_str(), entries);
    std::vector<std::pair<std::string, EntryKind>> out;
    for (const TreeEntry& entry : entries) {
        out.emplace_back(entry.path, entry.kind);
    }
    return out;
}

// The root holds one entry of each kind, and the walk must report every entry with its own kind in
// comparePaths order.
TEST(TreeWalk, ListsEveryKindInOrderWithoutFollowingDirectoryLinks) {
    TempDir dir;
    std::string root = dir.file("t");
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/d").c_str(), 0700), 0);
    dir.write("t/d/inner.txt", "x");
    dir.write("t/d-file", "y");
    dir.write("t/b.txt", "z");
    // A link to a file is expected to be listed as a plain file.
    ASSERT_EQ(symlink("b.txt", (root + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink(".", (root + "/loop").c_str()), 0);  // would never end if followed
    // A link whose target does not exist is expected to be listed as brokenLink rather than being
    // dropped.
    ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    // Binding a Unix socket to a path creates the socket file that the walk should report with
    // kind socket.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = root + "/sock";
    // The address was zero-initialised and the path is copied without its terminator, so it must
    // be strictly shorter than sun_path to stay terminated.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    int error = -1;
    // The root is given with a trailing slash, yet the listed paths are relative and carry no
    // leading slash.
    auto entries = listed(root + "/", error);
    close(sock);
    EXPECT_EQ(error, 0);
    // "d/inner.txt" sits before "d-file", as comparePaths orders it. "loop" has no entries beneath
    // it because the link is reported but never entered.
    std::vector<std::pair<std::string, EntryKind>> expected = {
        {"b.txt", EntryKind::file},          {"d", EntryKind::directory},
        {"d/inner.txt", EntryKind::file},    {"d-file", EntryKind::file},
        {"dangling", EntryKind::brokenLink}, {"loop", EntryKind::linkToDirectory},
        {"pipe", EntryKind::fifo},           {"sock", EntryKind::socket},
        {"to-file", EntryKind::file},
    };
    EXPECT_EQ(entries, expected);
}

// A root that is not a directory gives no entries and returns its errno: ENOTDIR for a plain file
// and ENOENT for a missing one.
TEST(TreeWalk, RootThatIsNoDirectoryIsAnError) {
    TempDir dir;
    dir.write("plain", "x");
    // The variable starts at 0, so a nonzero code after the call can only have come from listTree.
    int error = 0;
    EXPECT_TRUE(listed(dir.file("plain"), error).empty());
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_TRUE(listed(dir.file("absent"), error).empty());
    EXPECT_EQ(error, ENOENT);
}

// A directory that cannot be read does not fail the walk. It is listed once, with kind unreadable
// and its errno.
TEST(TreeWalk, UnreadableDirectoryIsListedWithItsReason) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every directory";
    }
    TempDir dir;
    std::string root = dir.file("t");
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    // With mode 0000, opening the directory fails with EACCES for any user other than root.
    ASSERT_EQ(mkdir((root + "/closed").c_str(), 0000), 0);
    std::vector<TreeEntry> entries;
    EXPECT_EQ(listTree(toName(root).c_str(), entries), 0);
    // Permissions are restored before the assertions, so a failing ASSERT that returns early still
    // leaves a directory TempDir can remove.
    chmod((root + "/closed").c_str(), 0700);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::unreadable);
    EXPECT_EQ(entries[0].error, EACCES);
}

// A single reader is reused while the files under it are rewritten. Its answer depends only on the
// sizes and bytes of the two files.
TEST(TreeBytes, AnswersBySizeAndBytes) {
    TempDir dir;
    std::string big(600000, 'a');  // more than one block
    std::string bigChanged = big;
    // Only the last byte differs, so the difference lies in the last block that is read.
    bigChanged[599999] = 'b';
    const struct {
        std::string left;
        std::string right;
        BytesCompared expected;
    } cases[] = {
        {"", "", BytesCompared::identical},       {"abc", "abc", BytesCompared::identical},
        {"abc", "abd", BytesCompared::different}, {"abc", "abcd", BytesCompared::different},
        {big, big, BytesCompared::identical},     {big, bigChanged, BytesCompared::different},
    };
    ASSERT_EQ(mkdir(dir.file("l").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("r").c_str(), 0700), 0);
    // The reader takes the two roots, and compare takes a path relative to both of them.
    PairReader reader(dir.file("l"), dir.file("r"));
    for (const auto& c : cases) {
        dir.write("l/f", c.left);
        dir.write("r/f", c.right);
        EXPECT_EQ(reader.compare("f").outcome, c.expected)
            << c.left.size() << " " << c.right.size();
    }
}

// A file that is missing or special fails without being read. side names the failing file (0 for
// left, 1 for right) and error gives its errno.
TEST(TreeBytes, SpecialOrMissingFilesFailWithoutBeingRead) {
    TempDir dir;
    for (const char* name : {"l", "r", "l/sub", "r/sub"}) {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
    }
    dir.write("l/sub/x", "x");
    // Only the right side is a FIFO, so the failure is expected on side 1 with EINVAL instead of a
    // blocking read.
    ASSERT_EQ(mkfifo(dir.file("r/sub/x").c_str(), 0600), 0);
    dir.write("r/file", "x");
    PairReader reader(dir.file("l"), dir.file("r"));
    // A FIFO without a writer: reading it would wait for ever.
    BytesAnswer answer = reader.compare("sub/x");
    EXPECT_EQ(answer.outcome, BytesCompared::failed);
    EXPECT_EQ(answer.side, 1);
    EXPECT_EQ(answer.error, EINVAL);
    // "file" exists only on the right, so the left side fails with ENOENT.
    answer = reader.compare("file");
    EXPECT_EQ(answer.outcome, BytesCompared::failed);
    EXPECT_EQ(answer.side, 0);
    EXPECT_EQ(answer.error, ENOENT);
}

// Many pairs at once, as the workers compare them: every kind of answer in
// one call, over two folders (one missing on the right), with files too
// large to be read together with the others, in the order asked.
TEST(TreeBytes, ManyPairsAtOnceAnswerAsOneAtATime) {
    // Paths 0–5 and "sub/0"–"sub/5" hold the six content pairs. Four failing paths follow at
    // indices 12–15.
    TempDir dir;
    for (const char* name : {"l", "r", "l/sub", "r/sub", "l/gone"}) {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
    }
    std::string big(300000, 'a');
    std::string bigChanged = big;
    bigChanged[299999] = 'b';
    const struct {
        std::string left;
        std::string right;
    } contents[] = {
        {"", ""}, {"abc", "abc"}, {"abc", "abd"}, {"abc", "abcd"}, {big, big}, {big, bigChanged},
    };
    std::vector<std::string> paths;
    for (const char* folder : {"", "sub/"}) {
        for (size_t k = 0; k < std::size(contents); ++k) {
            std::string path = folder + std::to_string(k);
            dir.write("l/" + path, contents[k].left);
            dir.write("r/" + path, contents[k].right);
            paths.push_back(path);
        }
    }
    dir.write("l/only-left", "x");
    dir.write("r/only-right", "x");
    dir.write("l/fifo", "x");
    ASSERT_EQ(mkfifo(dir.file("r/fifo").c_str(), 0600), 0);
    dir.write("l/gone/x", "x");
    // "only-left" has no right file (side 1, ENOENT) and "only-right" has no left file (side 0).
    // The right "fifo" gives side 1, EINVAL. "gone/x" fails on side 1 because r/gone was never
    // made.
    for (const char* path : {"only-left", "only-right", "fifo", "gone/x"}) {
        paths.push_back(path);
    }
    // One compareMany call is only asked for up to kMostAtOnce pairs.
    ASSERT_LE(paths.size(), PairReader::kMostAtOnce);
    PairReader single(dir.file("l"), dir.file("r"));
    std::vector<BytesAnswer> expected;
    // The answers of compare, one path at a time, are the reference that compareMany must match
    // field by field.
    for (const std::string& path : paths) {
        expected.push_back(single.compare(path));
    }
    // The answers one at a time, as written above.
    const BytesCompared one[] = {BytesCompared::identical, BytesCompared::identical,
                                 BytesCompared::different, BytesCompared::different,
                                 BytesCompared::identical, BytesCompared::different};
    // k % 6 maps both folders onto the same six outcomes.
    for (size_t k = 0; k < 2 * std::size(one); ++k) {
        EXPECT_EQ(expected[k].outcome, one[k % std::size(one)]) << paths[k];
    }
    // Each row holds the expected side and errno for the four failing paths, in the order they
    // were appended.
    const int failures[][2] = {{1, ENOENT}, {0, ENOENT}, {1, EINVAL}, {1, ENOENT}};
    for (size_t k = 0; k < std::size(failures); ++k) {
        const BytesAnswer& answer = expected[2 * std::size(one) + k];
        EXPECT_EQ(answer.outcome, BytesCompared::failed);
        EXPECT_EQ(answer.side, failures[k][0]);
        EXPECT_EQ(answer.error, failures[k][1]);
    }
    PairReader many(dir.file("l"), dir.file("r"));
    // The pointers point into paths, which is not changed again, so they stay valid for both
    // rounds.
    std::vector<const std::string*> asked;
    for (const std::string& path : paths) {
        asked.push_back(&path);
    }
    // Twice: the closes of the first call go with the opens of the second.
    for (int round = 0; round < 2; ++round) {
        // Fresh answers are made each round, so a value left over from the first call cannot pass
        // the second.
        std::vector<BytesAnswer> answers(paths.size());
        many.compareMany(asked.data(), asked.size(), answers.data());
        for (size_t k = 0; k < paths.size(); ++k) {
            EXPECT_EQ(answers[k].outcome, expected[k].outcome) << paths[k];
            EXPECT_EQ(answers[k].side, expected[k].side) << paths[k];
            EXPECT_EQ(answers[k].error, expected[k].error) << paths[k];
        }
    }
}

// A file may hold more than its size says (the proc file system reports 0
// for files that have contents, and a file may grow while it is read): the
// bytes are read to the end of both files, one at a time or many at once.
TEST(TreeBytes, FilesAreReadToTheirEndsWhateverTheirSize) {
    // Each path in l and r is a symlink into /proc, so the comparison follows links and reads
    // files whose stat size is 0.
    TempDir dir;
    for (const char* name : {"l", "r"}) {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
    }
    const std::string kernel = "/proc/sys/kernel/";
    struct stat info;
    ASSERT_EQ(stat((kernel + "ostype").c_str(), &info), 0);
    // The test depends on this size being 0. If it were not, the case would no longer show that
    // reading goes past the reported size.
    ASSERT_EQ(info.st_size, 0);
    const struct {
        const char* name;
        const char* left;
        const char* right;
        BytesCompared expected;
    } cases[] = {
        {"same", "ostype", "ostype", BytesCompared::identical},
        {"differ", "ostype", "osrelease", BytesCompared::different},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        ASSERT_EQ(symlink((kernel + c.left).c_str(), dir.file("l/" + std::string(c.name)).c_str()),
                  0);
        ASSERT_EQ(symlink((kernel + c.right).c_str(), dir.file("r/" + std::string(c.name)).c_str()),
                  0);
        paths.push_back(c.name);
    }
    PairReader reader(dir.file("l"), dir.file("r"));
    const std::string* asked[] = {&paths[0], &paths[1]};
    BytesAnswer answers[2];
    // The batch answers are taken before the single ones. Both are checked against the same
    // expectation.
    reader.compareMany(asked, 2, answers);
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(reader.compare(paths[k]).outcome, cases[k].expected) << paths[k];
        EXPECT_EQ(answers[k].outcome, cases[k].expected) << paths[k];
    }
}

// linkTarget must return a 300-byte target whole, and it returns false for a path that is not a
// link.
TEST(TreeLinks, TargetIsReadAsWritten) {
    TempDir dir;
    ASSERT_EQ(symlink(std::string(300, 'x').c_str(), dir.file("long").c_str()), 0);
    std::string target;
    ASSERT_TRUE(linkTarget(dir.file("long"), target));
    EXPECT_EQ(target, std::string(300, 'x'));
    dir.write("plain", "");
    EXPECT_FALSE(linkTarget(dir.file("plain"), target));
}

}  // namespace
