#include "support/test_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/chars.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kez-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::exists(const std::string& name) const {
    return fs::exists(file(name));
}

void TempDir::remove(const std::string& name) const {
    std::error_code ignored;
    fs::remove(file(name), ignored);
}

std::string installProgram(const TempDir& dir) {
    std::string target = dir.file(fs::path(KEZ_PROGRAM).filename().string());
    if (!fs::exists(target)) {
        fs::copy_file(KEZ_PROGRAM, target);
    }
    return target;
}

namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace

ProgramResult runInstalled(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::string program = installProgram(dir);
    std::string outPath = dir.path() + "/.stdout";
    std::string errPath = dir.path() + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal
        if (chdir(dir.path().c_str()) != 0) {
            _exit(126);
        }
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(program.data());
        std::vector<std::string> copies(arguments);
        for (auto& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int out = open(outPath.c_str(), O_RDONLY);
    result.output = readAll(out);
    close(out);
    int err = open(errPath.c_str(), O_RDONLY);
    result.errors = readAll(err);
    close(err);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

bool narrowBuildUnderTest() {
    return !kWideBuild;
}

#include "platform/codepages.h"

std::basic_string<Char> toName(const std::string& bytes) {
#ifdef KEZ_NARROW
    return bytes;
#else
    return bytesToName(bytes.data(), bytes.size());
#endif
}

std::string utf16Bytes(const std::string& utf8, bool withMark) {
    std::u16string units = bytesToName(utf8.data(), utf8.size());
    std::string bytes = withMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string textColumns(const std::string& utf8, int from, int count) {
    auto length = [&](size_t i) -> size_t {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    };
    size_t i = 0;
    for (int k = 0; k < from && i < utf8.size(); ++k) {
        i += length(i);
    }
    size_t start = i;
    for (int k = 0; k < count && i < utf8.size(); ++k) {
        i += length(i);
    }
    return utf8.substr(start, i - start);
}
