// Writes a pair of files of fixed-length lines near the largest size the
// program opens (4 GiB less a little): every line distinct (a counter in
// base 62, padded with letters to the length), and a few thousand changes
// scattered evenly over the second file, each one to three lines replaced,
// inserted or deleted.
//   largest_gen <line bytes> <lines> <changes> <left file> <right file>
// The line bytes count the LF. Both files stay below 4 GiB: the second one
// takes as many lines out as its inserts put in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Line k of `bytes` bytes, LF included; `tag` marks changed lines.
void writeLine(std::string& out, uint64_t k, uint32_t bytes, char tag) {
    char line[4096];
    uint32_t length = bytes - 1;
    for (uint32_t i = 0; i < length; ++i) {
        line[i] = 'a' + static_cast<char>(i % 26);
    }
    // The counter at the start, most significant digit first.
    uint64_t value = k;
    for (int32_t i = static_cast<int32_t>(length < 7 ? length : 7) - 1; i >= 0; --i) {
        line[i] = kDigits[value % 62];
        value /= 62;
    }
    if (tag != 0) {
        line[length - 1] = tag;
    }
    line[length] = '\n';
    out.append(line, bytes);
}

class Output {
  public:
    explicit Output(const char* name) : file_(std::fopen(name, "wb")) {
        if (file_ == nullptr) {
            std::perror(name);
            std::exit(2);
        }
    }
    ~Output() {
        flush();
        std::fclose(file_);
    }
    std::string& buffer() { return buffer_; }
    void flushIfFull() {
        if (buffer_.size() >= (size_t{8} << 20)) {
            flush();
        }
    }

  private:
    void flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            std::perror("largest_gen");
            std::exit(2);
        }
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: largest_gen <line bytes> <lines> <changes> <left> <right>\n");
        return 2;
    }
    uint32_t bytes = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    uint64_t lines = std::strtoull(argv[2], nullptr, 10);
    uint64_t changes = std::strtoull(argv[3], nullptr, 10);
    if (bytes < 2 || bytes > 4096 || lines == 0 || changes == 0 || changes > lines / 8) {
        std::fprintf(stderr, "largest_gen: 2 to 4096 bytes a line, fewer changes than lines / 8\n");
        return 2;
    }
    Output left(argv[4]);
    Output right(argv[5]);
    uint64_t spacing = lines / changes;
    uint64_t change = 0;
    // Inserts and deletes alternate, so the second file keeps the first's
    // size within a line or two.
    for (uint64_t k = 0; k < lines; ++k) {
        writeLine(left.buffer(), k, bytes, 0);
        bool changed = k % spacing == spacing / 2 && change < changes;
        if (!changed) {
            writeLine(right.buffer(), k, bytes, 0);
        } else {
            uint32_t count = 1 + static_cast<uint32_t>(change % 3);
            switch (change % 4) {
                case 0:  // replaced
                case 2:
                    writeLine(right.buffer(), k, bytes, '~');
                    break;
                case 1:  // lines inserted before it
                    for (uint32_t i = 0; i < count; ++i) {
                        writeLine(right.buffer(), lines + change * 4 + i, bytes, '+');
                    }
                    writeLine(right.buffer(), k, bytes, 0);
                    break;
                case 3:  // deleted
                    break;
            }
            ++change;
        }
        left.flushIfFull();
        right.flushIfFull();
    }
    return 0;
}
