#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/test_files.h"

namespace {

TEST(CompareFileContents, AnswersOnlyForRegularFiles) {
    TempDir dir;
    std::string big(200000, 'x');
    dir.write("a", big);
    dir.write("b", big);
    dir.write("c", big.substr(0, 199999) + "y");
    dir.write("d", big + "z");
    dir.write("empty1", "");
    dir.write("empty2", "");
    mkfifo(dir.file("fifo").c_str(), 0600);
    struct Case {
        const char* first;
        const char* second;
        int answer;
    };
    const Case cases[] = {
        {"a", "b", 1},        {"a", "c", 0},     {"a", "d", 0},  {"empty1", "empty2", 1},
        {"a", "missing", -1}, {"fifo", "a", -1}, {"a", ".", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareFileContents(toName(dir.file(c.first)).c_str(),
                                      toName(dir.file(c.second)).c_str()),
                  c.answer)
            << c.first << " " << c.second;
    }
}

}  // namespace
