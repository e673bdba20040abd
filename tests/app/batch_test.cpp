// Whole-program tests of batch mode: kez or kez8 run as a user would, in a
// private directory with its own kez.ini.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/chars.h"
#include "support/test_files.h"

namespace {

const char* const kUsageTail =
    "\n"
    "  command line usage: KEZ  [options]  file1  [file2, or a different path]\n"
    "\n"
    "  options:\n"
    "    -aYY[,XX] sets screen height to YY lines [, XX columns]\n"
    "    -b  batch mode; no display or input    -p  Persistent mode\n"
    "    -c  case insensitive compare           -s  sync scan 200 / 2400 lines\n"
    "    -d  differing chars are highlighted    -v  vertically split display\n"
    "    -e  suppress empty lines               -w  compress white space\n"
    "    -h  hex mode                           -l/-n don't display line numbers\n"
    "    -o  OEM off => ANSI character set      -m  don't display menu\n"
    "\n"
    " 'file1' is the first file to compare. If 'file2' is omitted, 'file1' with its\n"
    "  extension changed to .bak will be used. If 'file2' specifies a directory,\n"
    " 'file1' (without the path portion) will be appended.\n"
    "\n"
    "  In batch mode, KEZ returns immediately with the following error levels:\n"
    "    0: files are identical    1: files are not identical\n"
    "    2: file not found         3: out of memory\n"
    "\n";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class BatchTest : public InstalledProgramTest {};

TEST_F(BatchTest, OutcomesAndSentences) {
    dir.write("lower.txt", "alpha\nbeta\n");
    dir.write("upper.txt", "ALPHA\nBETA\n");
    dir.write("same.txt", "alpha\nbeta\n");
    dir.write("crlf.txt", "alpha\r\nbeta\r\n");
    dir.write("blanks.txt", "alpha  \n\nbeta\n");
    dir.write("empty1", "");
    dir.write("empty2", "");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-b", "lower.txt", "upper.txt"}, 1, "\nlower.txt and upper.txt are different \n\n"},
        {{"-b", "-c", "lower.txt", "upper.txt"}, 0, "\nlower.txt and upper.txt are similar \n\n"},
        {{"-b", "lower.txt", "same.txt"}, 0, "\nlower.txt and same.txt are identical\n\n"},
        {{"-b", "empty1", "empty2"}, 0, "\nempty1 and empty2 are identical\n\n"},
        {{"-b", "lower.txt", "crlf.txt"}, 0, "\nlower.txt and crlf.txt are similar \n\n"},
        {{"-b", "-h", "lower.txt", "crlf.txt"}, 1, "\nlower.txt and crlf.txt are different \n\n"},
        {{"-b", "lower.txt", "blanks.txt"}, 1, "\nlower.txt and blanks.txt are different \n\n"},
        {{"-b", "-e", "-w", "lower.txt", "blanks.txt"},
         0,
         "\nlower.txt and blanks.txt are similar \n\n"},
        {{"lower.txt", "-b", "upper.txt", "-c"}, 0, "\nlower.txt and upper.txt are similar \n\n"},
        {{"-b", "lower.txt", "missing.txt"}, 2, "\nCan't load file 2 (missing.txt/lower.txt)\n"},
        {{"-b", "missing.txt", "lower.txt"}, 2, "\nCan't load file 1 (missing.txt)\n"},
        {{"-b", "lower.txt", "."}, 0, "\nlower.txt and ./lower.txt are identical\n\n"},
        {{"-b", "-z", "lower.txt", "missing.txt"}, 2, ""},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_EQ(result.output, c.output) << c.arguments.back();
    }
}

TEST_F(BatchTest, EqualSizesWithDifferentBytesAreCompared) {
    dir.write("a", "abc\n");
    dir.write("b", "abd\n");
    ProgramResult result = run({"-b", "a", "b"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "\na and b are different \n\n");
}

TEST_F(BatchTest, UsageAndInvalidOptions) {
    ProgramResult result = run({});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(endsWith(result.output, kUsageTail)) << result.output;
    EXPECT_NE(result.output.find("Varnel's File Compare 3.8"), std::string::npos);

    result = run({"-x", "-c", "-0", "a", "b"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output.rfind("\n  Invalid option -x found on the command line\n"
                                  "\n  Invalid option -0 found on the command line\n",
                                  0),
              0u)
        << result.output;
    EXPECT_TRUE(endsWith(result.output, kUsageTail));

    // Under -z the usage is silent, the invalid-option line is not.
    result = run({"-z", "-q"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\n  Invalid option -q found on the command line\n");
    result = run({"-z", "-b"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "");

    result = run({"-b", "a", "b", "c"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output.rfind("\nToo many file names (c)\n", 0), 0u);
    EXPECT_TRUE(endsWith(result.output, kUsageTail));

    result = run({"-y", "-b", "a", "b"});
    if (narrowBuildUnderTest()) {
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output.rfind("\n  Invalid option -y found on the command line\n", 0), 0u);
    } else {
        EXPECT_EQ(result.output, "\nCan't load file 1 (a)\n");
    }
}

TEST_F(BatchTest, DefaultBackupAndDirectoryCompletion) {
    dir.write("notes", "one\n");
    dir.write("notes.bak", "two\n");
    mkdir(dir.file("old").c_str(), 0700);
    dir.write("old/notes", "one\n");
    EXPECT_EQ(run({"-b", "notes"}).output, "\nnotes and notes.bak are different \n\n");
    EXPECT_EQ(run({"-b", "notes", "old"}).output, "\nnotes and old/notes are identical\n\n");
}

// How each program reads its files, seen from the exit code: kez reads
// UTF-8 (with or without the signature) as UTF-8 under either character set
// and widens other 8-bit files through 437 (OEM) or Windows-1252 (ANSI, -o);
// kez8 compares bytes. Case folding (-c) never makes two different
// characters equal: bytes inside a UTF-8 character never fold on their own.
TEST_F(BatchTest, EncodingsAndFoldingTable) {
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln\r\nline two\r\n";  // UTF-8
    dir.write("utf16.txt", utf16Bytes(text, true));
    dir.write("utf8sig.txt", "\xEF\xBB\xBF" + text);
    dir.write("utf8.txt", text);  // no signature
    dir.write("ascii16.txt", utf16Bytes("plain\nascii\n", false));
    dir.write("ascii8.txt", "plain\nascii\n");
    dir.write("oem.txt",
              "Gr\x81\xE1"
              "e aus K\x94ln\nline two\n");  // code page 437
    dir.write("ansi.txt",
              "Gr\xFC\xDF"
              "e aus K\xF6ln\nline two\n");  // Windows-1252
    // Pairs of lines, each file holding one line.
    const std::pair<const char*, std::string> lines[] = {
        {"up", "\xE4\xB8\x8A"},        // U+4E0A
        {"industry", "\xE4\xB8\x9A"},  // U+4E1A: the same first two bytes
        {"nje", "\xD0\x8A"},           // U+040A
        {"ka", "\xD0\x9A"},            // U+041A
        {"kappa", "\xCE\x9A"},         // U+039A
        {"iota-tonos", "\xCE\x8A"},    // U+038A
        {"soft-sign", "\xD1\x8C"},     // U+044C
        {"kje", "\xD1\x9C"},           // U+045C
        {"c-caron", "\xC4\x8C"},       // U+010C
        {"g-circumflex", "\xC4\x9C"},  // U+011C
        {"ascii-upper", "HELLO World"},
        {"ascii-lower", "hello wORLD"},
        {"ansi-upper", "\xC4rger"},  // Windows-1252
        {"ansi-lower", "\xE4rger"},
        {"utf8-upper", "\xC3\x84rger \xCE\x9A\xCE\x91 \xD0\x94\xD0\x90"},  // Latin, Greek, Cyrillic
        {"utf8-lower", "\xC3\xA4rger \xCE\xBA\xCE\xB1 \xD0\xB4\xD0\xB0"},
        {"utf8-a-umlaut", "\xC3\x84rger"},
    };
    for (const auto& [name, line] : lines) {
        dir.write(name, line + "\n");
    }
    struct Case {
        std::vector<std::string> arguments;
        int wide, narrow;  // exit codes of kez and kez8
    };
    const Case cases[] = {
        // UTF-8 and UTF-16 twins, with and without the signature, both sets.
        {{"-b", "utf16.txt", "utf8sig.txt"}, 0, 1},
        {{"-b", "utf16.txt", "utf8.txt"}, 0, 1},
        {{"-b", "-o", "utf16.txt", "utf8.txt"}, 0, 1},
        {{"-b", "ascii16.txt", "ascii8.txt"}, 0, 1},
        // Legacy files widened through 437 (OEM) or Windows-1252 (ANSI).
        {{"-b", "utf8.txt", "oem.txt"}, 0, 1},
        {{"-b", "-o", "utf8.txt", "oem.txt"}, 1, 1},
        {{"-b", "utf8.txt", "ansi.txt"}, 1, 1},
        {{"-b", "-o", "utf8.txt", "ansi.txt"}, 0, 1},
        {{"-b", "-o", "utf16.txt", "oem.txt"}, 1, 1},
        {{"-b", "utf16.txt", "oem.txt"}, 0, 1},
        // Different characters sharing bytes never fold together.
        {{"-b", "-c", "up", "industry"}, 1, 1},
        {{"-b", "-c", "nje", "ka"}, 1, 1},
        {{"-b", "-c", "kappa", "iota-tonos"}, 1, 1},
        {{"-b", "-c", "soft-sign", "kje"}, 1, 1},
        {{"-b", "-c", "c-caron", "g-circumflex"}, 1, 1},
        {{"-b", "-c", "-o", "nje", "ka"}, 1, 1},
        // What still folds: ASCII, Windows-1252 letters of 8-bit files,
        // whole Latin, Greek and Cyrillic capitals of UTF-8 files.
        {{"-b", "-c", "ascii-upper", "ascii-lower"}, 0, 0},
        {{"-b", "ascii-upper", "ascii-lower"}, 1, 1},
        {{"-b", "-c", "ansi-upper", "ansi-lower"}, 0, 0},
        {{"-b", "-c", "-o", "ansi-upper", "ansi-lower"}, 0, 0},
        {{"-b", "-c", "utf8-upper", "utf8-lower"}, 0, 0},
        {{"-b", "utf8-upper", "utf8-lower"}, 1, 1},
        // A UTF-8 file beside an 8-bit one: kez folds the characters the
        // 8-bit file reads as (E4 is Sigma in 437); kez8 folds ASCII only.
        {{"-b", "-c", "utf8-a-umlaut", "ansi-lower"}, 1, 1},
        {{"-b", "-c", "-o", "utf8-a-umlaut", "ansi-lower"}, 0, 1},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& argument : c.arguments) {
            what += argument + " ";
        }
        EXPECT_EQ(run(c.arguments).exitCode, narrowBuildUnderTest() ? c.narrow : c.wide) << what;
    }
}

TEST_F(BatchTest, CaseFoldingDiffersBetweenBuilds) {
    // 0x8A and 0x9A are a Windows-1252 case pair (S with caron), which kez8
    // folds; kez folds bytes as U+0000-U+00FF, where they are control codes.
    dir.write("a", "x\x8A\n");
    dir.write("b", "x\x9A\n");
    EXPECT_EQ(run({"-b", "-c", "a", "b"}).exitCode, narrowBuildUnderTest() ? 0 : 1);
}

TEST_F(BatchTest, SettingsFileIsReadButNeverWrittenInBatchMode) {
    dir.write("a", "abc\n");
    dir.write("b", "ABC\n");
    std::string image(88, '\0');
    image[2] = 27;
    image[14] = 1;  // persistentMode
    image[20] = 1;  // ignoreCase
    image[24] = 4;  // tabWidth
    dir.write("kez.ini", image);
    ProgramResult result = run({"-b", "-w", "a", "b"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.read("kez.ini"), image);

    // A colour-only file leaves every option at its default.
    dir.write("kez.ini", image.substr(0, 14));
    EXPECT_EQ(run({"-b", "a", "b"}).exitCode, 1);
    // Damaged files of every short length still run.
    for (size_t length : {0u, 1u, 5u, 15u, 50u, 87u, 100u}) {
        dir.write("kez.ini", std::string(length, '\xFF'));
        EXPECT_LE(run({"-b", "a", "b"}).exitCode, 1) << length;
        EXPECT_EQ(dir.read("kez.ini").size(), length);
    }
}

TEST_F(BatchTest, PipesAreReadToTheirEnd) {
    dir.write("a", "same\n");
    ProgramResult result = runInstalled(dir, {"-b", "a", "/dev/null"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "\na and /dev/null are different \n\n");
}

TEST_F(BatchTest, NamedPipesAreReadToTheirEnd) {
    ASSERT_EQ(mkfifo(dir.file("one").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("two").c_str(), 0600), 0);
    pid_t writer = fork();
    if (writer == 0) {
        // Opening a FIFO for writing waits for its reader: the program opens
        // "one" first, then "two".
        for (const char* name : {"one", "two"}) {
            int fd = open(dir.file(name).c_str(), O_WRONLY);
            const char* text = name[1] == 'n' ? "a\n" : "A\n";
            ssize_t ignored = write(fd, text, 2);
            (void)ignored;
            close(fd);
        }
        _exit(0);
    }
    ProgramResult result = run({"-b", "-c", "one", "two"});
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "\none and two are similar \n\n");
}

TEST_F(BatchTest, FirstFileErrorDoesNotWaitForTheSecond) {
    // A named pipe without a writer would block whoever opens it: the second
    // file is not opened at all when the first cannot be loaded.
    ASSERT_EQ(mkfifo(dir.file("waiting").c_str(), 0600), 0);
    ProgramResult result = run({"-b", "missing", "waiting"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 1 (missing)\n");
}

TEST_F(BatchTest, FilesOfFourGibibytesAreALoadError) {
    dir.write("small", "x\n");
    int fd = open(dir.file("huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 0x100000000LL), 0);  // sparse: no disk space used
    close(fd);
    ProgramResult result = run({"-b", "small", "huge"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 2 (huge)\n");
}

TEST_F(BatchTest, NamesWithAnyBytesAndAnyLength) {
    // Not UTF-8: kez keeps the bytes through its UTF-16 names.
    const std::string odd = "caf\xE9-\xFF.txt";
    dir.write(odd, "one\n");
    dir.write("plain.txt", "two\n");
    ProgramResult result = run({"-b", odd, "plain.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "\n" + odd + " and plain.txt are different \n\n");

    // Longer than any fixed name buffer: used and reported whole.
    const std::string deep = std::string(600, 'd') + "/missing.txt";
    result = run({"-b", deep, "plain.txt"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 1 (" + deep + ")\n");
}

TEST_F(BatchTest, DirectoriesAreLoadErrors) {
    mkdir(dir.file("sub").c_str(), 0700);
    mkdir(dir.file("sub/a").c_str(), 0700);
    dir.write("a", "x\n");
    // The directory first takes the name of the file: sub/a, a directory.
    ProgramResult result = run({"-b", "sub", "a"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 1 (sub/a)\n");
}

TEST_F(BatchTest, SocketCannotBeLoaded) {
    // A name that exists but cannot be opened for reading, even by root.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = dir.file("sock");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    dir.write("a", "x\n");
    ProgramResult result = run({"-b", "a", "sock"});
    close(fd);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 2 (sock)\n");
}

TEST_F(BatchTest, UnreadableFileIsALoadError) {
    dir.write("a", "x\n");
    dir.write("secret", "y\n");
    chmod(dir.file("secret").c_str(), 0);
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    ProgramResult result = run({"-b", "a", "secret"});
    EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
