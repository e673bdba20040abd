#include "platform/console/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
// Function-like macros of curses that clash with ordinary C++ names.
#undef erase
#undef clear
#undef move
#undef refresh
#undef timeout
#undef lines
#undef columns

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/console/key_decoder.h"
#include "platform/console/terminal_signals.h"
#include "platform/system/system.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

constexpr int kEscapePauseMs = 25;
constexpr int kSequencePauseMs = 250;
// A bracketed paste whose end marker has not come after this long of
// silence is taken to have ended.
constexpr int kPasteSilenceMs = 5000;
// Undecoded bytes beyond this are no key: they are dropped with the rest of
// their sequence.
constexpr size_t kLongestSequence = 64;
// The largest buffer a console accepts, in cells.
constexpr long kMostCells = 1L << 22;

// --- Characters -------------------------------------------------------------

// The Unicode character a cell shows; a cell of NUL shows a blank.
char32_t shownCharacter(Char c) {
    return c == 0 ? U' ' : cellCharacter(c);
}

wchar_t oneColumn(char32_t c) {
    return static_cast<wchar_t>(oneColumnOrStandIn(c));
}

// What one cell shows. A surrogate pair in two neighbouring cells covers
// both: a wide character across the two columns, a narrow one followed by a
// blank.
struct Glyph {
    wchar_t character;
    int cells;
    bool padded;  // two cells: the character, then a blank
};

// The glyph of the cell at `k` of a row of `count` visible cells.
Glyph plainGlyphAt(const Char* row, int k, int count) {
    char32_t c = shownCharacter(row[k]);
    if (kWideBuild && isHighSurrogate(c) && k + 1 < count && isLowSurrogate(row[k + 1])) {
        char32_t joined =
            joinSurrogates(static_cast<char16_t>(c), static_cast<char16_t>(row[k + 1]));
        int width = characterColumns(joined);
        if (width == 2 || width == 1) {
            return {static_cast<wchar_t>(joined), 2, width == 1};
        }
        return {static_cast<wchar_t>(kStandIn), 1, false};
    }
    return {oneColumn(c), 1, false};
}

// Console colour numbers (bit 0 blue, 1 green, 2 red) to curses colours.
short cursesColour(int consoleColour) {
    return static_cast<short>(((consoleColour & 1) << 2) | (consoleColour & 2) |
                              ((consoleColour & 4) >> 2));
}

// The SGR parameters of an attribute in the 16-colour form.
void appendSgr(std::string& out, uint16_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x0F;
    out += "\x1b[0;";
    out += std::to_string((fg & 8 ? 90 : 30) + cursesColour(fg & 7));
    out += ';';
    out += std::to_string((bg & 8 ? 100 : 40) + cursesColour(bg & 7));
    out += 'm';
}

bool titleCapableTerminal(const std::string& type) {
    static const char* const kFamilies[] = {"xterm",   "rxvt",  "screen", "tmux",    "alacritty",
                                            "foot",    "kitty", "st",     "vte",     "gnome",
                                            "konsole", "putty", "iterm",  "wezterm", "contour"};
    for (const char* family : kFamilies) {
        size_t n = std::strlen(family);
        if (type.compare(0, n, family) == 0 &&
            (type.size() == n || type[n] == '-' || type[n] == '.')) {
            return true;
        }
    }
    return false;
}

void appendCapability(char* buffer, size_t& length, size_t size, const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return;
    }
    size_t n = std::strlen(value);
    if (length + n < size) {
        std::memcpy(buffer + length, value, n);
        length += n;
    }
}

void appendText(char* buffer, size_t& length, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (length + n < size) {
        std::memcpy(buffer + length, text, n);
        length += n;
    }
}

constexpr char kTitlePush[] = "\x1b[22;0t";
constexpr char kTitlePop[] = "\x1b[23;0t";
// Bracketed paste: pasted text comes between CSI 200 ~ and CSI 201 ~, so it
// is never taken for keys. Terminals that lack the mode ignore it.
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

// What a signal handler sends to leave the display and to enter it again,
// from the terminal's capabilities (curses must be set up).
void prepareSignalSequences(bool titleCapable) {
    char leave[512];
    size_t leaveLength = 0;
    appendCapability(leave, leaveLength, sizeof leave, "sgr0");
    appendCapability(leave, leaveLength, sizeof leave, "cnorm");
    appendCapability(leave, leaveLength, sizeof leave, "rmcup");
    appendText(leave, leaveLength, sizeof leave, kPasteOff);
    if (titleCapable) {
        appendText(leave, leaveLength, sizeof leave, kTitlePop);
    }
    char enter[512];
    size_t enterLength = 0;
    if (titleCapable) {
        appendText(enter, enterLength, sizeof enter, kTitlePush);
    }
    appendCapability(enter, enterLength, sizeof enter, "smcup");
    appendText(enter, enterLength, sizeof enter, kPasteOn);
    setSignalSequences(leave, leaveLength, enter, enterLength);
}

}  // namespace

// The cells of one row as curses takes them, kept from row to row.
struct TerminalConsole::RowCells {
    std::vector<cchar_t> cells;
};

TerminalConsole::TerminalConsole(int fd, std::string terminalType, const TerminalOptions& options)
    : fd_(fd),
      terminalType_(std::move(terminalType)),
      options_(options),
      rowCells_(std::make_unique<RowCells>()) {
    tcgetattr(fd_, &original_);
    terminalColumns_ = 80;
    terminalRows_ = 24;
    struct winsize size {};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        terminalColumns_ = size.ws_col;
        terminalRows_ = size.ws_row;
        if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
            cellWidth_ = size.ws_xpixel / size.ws_col;
            cellHeight_ = size.ws_ypixel / size.ws_row;
        }
    }
    startCells(std::min(terminalColumns_, 32767), std::min(terminalRows_, 32767));
    rowDirty_.assign(static_cast<size_t>(rows_), true);
    std::fill(std::begin(pairs_), std::end(pairs_), static_cast<short>(0));
    titleCapable_ = titleCapableTerminal(terminalType_);
    if (options_.handleSignals) {
        installSignals();
    }
    // Keys typed from now on keep their bytes (Enter stays CR) and are not
    // echoed; the output modes stay as they are until the first drawing.
    applyInputMode();
}

TerminalConsole::~TerminalConsole() {
    restore();
}

// --- Cells ------------------------------------------------------------------

void TerminalConsole::cellsWritten(int row, int column, uint32_t, uint32_t written) {
    if (written == 0) {
        return;
    }
    drawn_ = true;
    size_t last = (static_cast<size_t>(row) * columns_ + column + written - 1) / columns_;
    for (size_t r = static_cast<size_t>(row); r <= last && r < rowDirty_.size(); ++r) {
        rowDirty_[r] = true;
    }
}

// --- Sizes ------------------------------------------------------------------

bool TerminalConsole::setBufferSize(ConsoleSize size) {
    if (static_cast<long>(size.columns) * size.rows > kMostCells ||
        !CellConsole::setBufferSize(size)) {
        return false;
    }
    rowDirty_.assign(static_cast<size_t>(rows_), true);
    fullRedraw_ = true;
    return true;
}

ConsoleSize TerminalConsole::largestWindowSize() {
    return {static_cast<int16_t>(std::min(terminalColumns_, 32767)),
            static_cast<int16_t>(std::min(terminalRows_, 32767))};
}

PixelRect TerminalConsole::windowRect() {
    return clientRect();
}

PixelRect TerminalConsole::clientRect() {
    int columns = window_.right + 1;
    int rows = window_.bottom + 1;
    return {0, 0, columns * cellWidth_, rows * cellHeight_};
}

PixelRect TerminalConsole::monitorWorkArea() {
    return {0, 0, std::max(terminalColumns_, window_.right + 1) * cellWidth_,
            std::max(terminalRows_, window_.bottom + 1) * cellHeight_};
}

PixelRect TerminalConsole::primaryWorkArea() {
    return monitorWorkArea();
}

void TerminalConsole::moveWindow(int32_t, int32_t) {}

// --- Title ------------------------------------------------------------------

void TerminalConsole::setTitle(const Char* title) {
    CellConsole::setTitle(title);
    titlePending_ = true;
}

void TerminalConsole::sendTitle() {
    titlePending_ = false;
    if (!titleCapable_ || screen_ == nullptr) {
        return;
    }
    // Control characters of a name would end the sequence early or start
    // another one, direction controls would reorder the title: they are
    // shown as printableCharacter shows them.
    if (title_.empty()) {
        return;
    }
    std::string sequence = "\x1b]2;";
    // kez8 titles hold names as bytes, which on this system are UTF-8.
    std::u16string title = nameUnits(title_.data(), title_.size());
    for (size_t k = 0; k < title.size(); ++k) {
        char32_t c = title[k];
        if (isHighSurrogate(c) && k + 1 < title.size() && isLowSurrogate(title[k + 1])) {
            c = joinSurrogates(title[k], title[k + 1]);
            ++k;
        } else if (isSurrogate(c)) {
            c = '?';
        }
        charset_.append(sequence, printableCharacter(c));
    }
    sequence += "\x1b\\";
    writeAllBytes(fd_, sequence.data(), sequence.size());
}

// --- Display ----------------------------------------------------------------

bool TerminalConsole::activate() {
    chooseLocale();
    if (!startCurses()) {
        return false;
    }
    if (options_.handleSignals) {
        prepareSignalSequences(titleCapable_);
    }
    if (inputModeSet_ && options_.handleSignals) {
        // curses changed the output modes; resume in these.
        struct termios raw {};
        if (tcgetattr(fd_, &raw) == 0) {
            setSignalRawMode(raw);
        }
    }
    if (titleCapable_) {
        // Keep the terminal's title to put it back at the end.
        writeAllBytes(fd_, kTitlePush, sizeof kTitlePush - 1);
        titlePushed_ = true;
    }
    writeAllBytes(fd_, kPasteOn, sizeof kPasteOn - 1);
    if (options_.handleSignals) {
        setSignalDisplayEntered(true);
    }
    holdStandardOutput(true);
    holdingOutput_ = true;
    fullRedraw_ = true;
    titlePending_ = true;
    return true;
}

namespace {

// The locale name the environment gives for LC_CTYPE.
const char* environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && *value != 0) {
            return value;
        }
    }
    return "";
}

// Whether a locale name says UTF-8 (en_US.UTF-8, de_DE.utf8).
bool namesUtf8(const char* locale) {
    const char* dot = std::strchr(locale, '.');
    if (dot == nullptr) {
        return false;
    }
    std::string set(dot + 1, std::strcspn(dot + 1, "@"));
    for (char& c : set) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return set == "utf-8" || set == "utf8";
}

}  // namespace

void TerminalConsole::chooseLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    savedLocale_ = current != nullptr ? current : "C";
    // The terminal speaks the character set of the user's locale. A locale
    // this system lacks is taken by its name: UTF-8 when it names it, else
    // ASCII, which every set holds.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        bool utf8 = namesUtf8(environmentLocale());
        if (!utf8 || std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            std::setlocale(LC_CTYPE, "C");
        }
    }
    charset_.takeLocale();
}

bool TerminalConsole::startCurses() {
    int outputFd = dup(fd_);
    output_ = outputFd >= 0 ? fdopen(outputFd, "w") : nullptr;
    if (output_ == nullptr) {
        if (outputFd >= 0) {
            close(outputFd);
        }
        return false;
    }
    // The size is the terminal's own, set below: LINES and COLUMNS are not
    // read (curses would take values it cannot hold and show nothing).
    use_env(FALSE);
    screen_ = newterm(terminalType_.c_str(), output_, output_);
    if (screen_ == nullptr) {
        fclose(output_);
        output_ = nullptr;
        return false;
    }
    set_term(screen_);
    if (LINES != terminalRows_ || COLS != terminalColumns_) {
        resizeterm(terminalRows_, terminalColumns_);
    }
    colourCount_ = 0;
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        colourCount_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
    }
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    return true;
}

int TerminalConsole::colourPair(uint16_t attribute, unsigned& extra) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x0F;
    extra = 0;
    if (colourCount_ == 0) {
        if (bg != 0) {
            extra |= A_REVERSE;
        }
        if (fg & 8) {
            extra |= A_BOLD;
        }
        return 0;
    }
    if (colourCount_ == 8) {
        if (fg & 8) {
            extra |= A_BOLD;
        }
        fg &= 7;
        bg &= 7;
    }
    int key = fg | (bg << 4);
    if (pairs_[key] == 0) {
        if (nextPair_ >= COLOR_PAIRS) {
            return 0;
        }
        short foreground = static_cast<short>(cursesColour(fg & 7) + (fg & 8));
        short background = static_cast<short>(cursesColour(bg & 7) + (bg & 8));
        init_pair(nextPair_, foreground, background);
        pairs_[key] = nextPair_++;
    }
    return pairs_[key];
}

// What a cell written as a glyph sends to the terminal, and the cells it
// covers (2 for a wide character, whose right half sends nothing). The
// zero-width joiner and the presentation selectors never come with it
// (glyphText leaves them out): terminals join the next character printed
// into the joiner's cell, wherever the cursor has moved, and draw a
// character with U+FE0F two columns wide, which would shift the rest of the
// row.
bool TerminalConsole::glyphToDraw(size_t index, size_t rowEnd, std::u32string& text,
                                  int& span) const {
    if (!glyphText(index, rowEnd, text)) {
        return false;
    }
    span = !text.empty() && glyphAt(index)->wide && text[0] != kStandIn ? 2 : 1;
    return true;
}

void TerminalConsole::fitToCharset(std::u32string& text, int span, bool& padded) {
    if (charset_.utf8() || text.empty()) {
        return;
    }
    // Marks go only with UTF-8: a set without them would show them alone.
    char32_t shown = charset_.shown(text[0]);
    text.assign(1, shown);
    padded = span == 2 && characterColumns(shown) != 2;
}

void TerminalConsole::drawRow(int row) {
    int visible = std::min(columns_, terminalColumns_);
    std::vector<cchar_t>& cells = rowCells_->cells;
    cells.resize(static_cast<size_t>(visible) + 1);
    const Char* characters = characters_.data() + static_cast<size_t>(row) * columns_;
    const uint16_t* attributes = attributes_.data() + static_cast<size_t>(row) * columns_;
    size_t n = 0;
    size_t rowStart = static_cast<size_t>(row) * columns_;
    std::u32string text;
    for (int k = 0; k < visible;) {
        unsigned extra;
        int pair = colourPair(attributes[k], extra);
        int span;
        if (glyphToDraw(rowStart + k, rowStart + visible, text, span)) {
            bool padded = false;
            fitToCharset(text, span, padded);
            if (!text.empty()) {
                std::wstring wide(text.begin(), text.end());
                setcchar(&cells[n++], wide.c_str(), extra, static_cast<short>(pair), nullptr);
            }
            if (padded) {
                wchar_t blank[2] = {L' ', 0};
                setcchar(&cells[n++], blank, extra, static_cast<short>(pair), nullptr);
            }
            k += span;
            continue;
        }
        Glyph glyph = plainGlyphAt(characters, k, visible);
        if (!charset_.utf8()) {
            char32_t shown = charset_.shown(static_cast<char32_t>(glyph.character));
            glyph.padded = glyph.padded || (glyph.cells == 2 && characterColumns(shown) != 2);
            glyph.character = static_cast<wchar_t>(shown);
        }
        wchar_t unit[2] = {glyph.character, 0};
        setcchar(&cells[n++], unit, extra, static_cast<short>(pair), nullptr);
        if (glyph.padded) {
            int second = colourPair(attributes[k + 1], extra);
            wchar_t blank[2] = {L' ', 0};
            setcchar(&cells[n++], blank, extra, static_cast<short>(second), nullptr);
        }
        k += glyph.cells;
    }
    mvwadd_wchnstr(stdscr, row, 0, cells.data(), static_cast<int>(n));
    if (visible < terminalColumns_) {
        wmove(stdscr, row, visible);
        wclrtoeol(stdscr);
    }
}

void TerminalConsole::flush() {
    handleSignalFlags();
    if (screen_ == nullptr) {
        if (!drawn_ || restored_ || displayFailed_) {
            return;
        }
        if (!activate()) {
            displayFailed_ = true;
            return;
        }
    }
    set_term(screen_);
    int visibleRows = std::min(rows_, terminalRows_);
    if (fullRedraw_) {
        clearok(curscr, TRUE);
        werase(stdscr);
        std::fill(rowDirty_.begin(), rowDirty_.end(), true);
        fullRedraw_ = false;
    }
    for (int r = 0; r < visibleRows; ++r) {
        if (rowDirty_[static_cast<size_t>(r)]) {
            drawRow(r);
            rowDirty_[static_cast<size_t>(r)] = false;
        }
    }
    bool showCursor =
        cursorVisible_ && cursorRow_ < visibleRows && cursorColumn_ < terminalColumns_;
    if (showCursor) {
        leaveok(stdscr, FALSE);
        wmove(stdscr, cursorRow_, cursorColumn_);
    } else {
        leaveok(stdscr, TRUE);
    }
    curs_set(showCursor ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
    if (titlePending_) {
        sendTitle();
    }
}

// --- Signals ----------------------------------------------------------------

bool TerminalConsole::updateTerminalSize() {
    struct winsize size {};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return false;
    }
    if (size.ws_col == terminalColumns_ && size.ws_row == terminalRows_) {
        return false;
    }
    terminalColumns_ = size.ws_col;
    terminalRows_ = size.ws_row;
    // The window shrinks with the terminal.
    window_.right = static_cast<int16_t>(std::min<int>(window_.right, terminalColumns_ - 1));
    window_.bottom = static_cast<int16_t>(std::min<int>(window_.bottom, terminalRows_ - 1));
    if (screen_ != nullptr) {
        set_term(screen_);
        resizeterm(terminalRows_, terminalColumns_);
    }
    fullRedraw_ = true;
    return true;
}

void TerminalConsole::redrawAfterContinue() {
    fullRedraw_ = true;
    titlePending_ = true;
    if (screen_ != nullptr) {
        // The terminal forgot the cursor state; make curses send it anew.
        set_term(screen_);
        curs_set(1);
        curs_set(0);
    }
}

void TerminalConsole::endRun(int exitCode) {
    restore();
    std::fflush(nullptr);
    _exit(exitCode);
}

// --- Keys -------------------------------------------------------------------

void TerminalConsole::applyInputMode() {
    struct termios raw {};
    if (tcgetattr(fd_, &raw) != 0) {
        return;
    }
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSADRAIN, &raw);
    inputModeSet_ = true;
    if (options_.handleSignals) {
        setSignalRawMode(raw);
    }
}

namespace {

InputRecord keyRecord(const KeyEvent& key) {
    InputRecord record{};
    record.kind = InputKind::key;
    record.key = key;
    return record;
}

// Empties the pipe through which the signal handlers wake a waiting read.
void drainWakePipe(int fd) {
    char drain[64];
    while (read(fd, drain, sizeof drain) > 0) {
    }
}

}  // namespace

bool TerminalConsole::takeDecodedKey(InputRecord& record) {
    if (trailing_) {
        record = *trailing_;
        trailing_.reset();
        return true;
    }
    while (!pending_.empty()) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
        if (paste_ != Paste::none) {
            DecodeResult pasted = decodePasted(bytes, pending_.size());
            if (pasted.status == DecodeStatus::incomplete) {
                return false;
            }
            pending_.erase(0, pasted.length);
            if (pasted.status == DecodeStatus::pasteEnd) {
                paste_ = Paste::none;
            } else if (pasted.status == DecodeStatus::key && paste_ == Paste::text) {
                if (pasted.key.virtualKey == kVkReturn) {
                    paste_ = Paste::dropping;  // a line break ends the text
                    continue;
                }
                record = keyRecord(pasted.key);
                record.kind = InputKind::paste;
                holdTrailing(record, pasted.trailing);
                return true;
            }
            continue;
        }
        DecodeResult decoded = decodeKey(bytes, pending_.size());
        if (decoded.status == DecodeStatus::incomplete) {
            if (pending_.size() > kLongestSequence) {
                pending_.clear();
                discarding_ = true;
            }
            return false;
        }
        pending_.erase(0, decoded.length);
        if (decoded.status == DecodeStatus::pasteStart) {
            paste_ = Paste::text;
        } else if (decoded.status == DecodeStatus::key) {
            record = keyRecord(decoded.key);
            holdTrailing(record, decoded.trailing);
            return true;
        }
    }
    return false;
}

void TerminalConsole::holdTrailing(const InputRecord& record, char16_t trailing) {
    if (trailing != 0) {
        trailing_ = record;
        trailing_->key.character = trailing;
    }
}

bool TerminalConsole::takeKeyAfterPause(InputRecord& record) {
    if (paste_ != Paste::none) {
        if (pending_.empty()) {
            paste_ = Paste::none;  // silent too long: the paste is over
        }
        pending_.clear();  // the start of an end marker that never came
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
    DecodeResult decoded = decodeAfterPause(bytes, pending_.size());
    pending_.erase(0, decoded.length);
    if (decoded.status != DecodeStatus::key) {
        return false;
    }
    record = keyRecord(decoded.key);
    return true;
}

int TerminalConsole::waitForInput(struct pollfd* fds) {
    int wait = -1;
    if (!pending_.empty()) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
        wait = waitsForEscapePause(bytes, pending_.size()) ? kEscapePauseMs : kSequencePauseMs;
    } else if (paste_ != Paste::none) {
        wait = kPasteSilenceMs;
    }
    nfds_t count = options_.handleSignals ? 2 : 1;
    if (options_.handleSignals && !beginKeyWait()) {
        return -1;
    }
    int ready = poll(fds, count, wait);
    if (options_.handleSignals) {
        endKeyWait();
    }
    if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN) {
            return -1;
        }
        endRun(kTerminalLostExitCode);
    }
    return ready;
}

void TerminalConsole::readTerminalBytes() {
    char buffer[256];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n == 0) {
        endRun(kTerminalLostExitCode);
    }
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) {
            return;
        }
        endRun(kTerminalLostExitCode);
    }
    for (ssize_t k = 0; k < n; ++k) {
        uint8_t b = static_cast<uint8_t>(buffer[k]);
        if (discarding_) {
            // The rest of an overlong sequence: parameters and
            // intermediates, then its final byte.
            if (b >= 0x20 && b <= 0x3F) {
                continue;
            }
            discarding_ = false;
            if (b >= 0x40 && b <= 0x7E) {
                continue;
            }
        }
        pending_ += static_cast<char>(b);
    }
}

bool TerminalConsole::takeInput(InputRecord& record, bool wait, bool& idle) {
    handleSignalFlags();
    if (resizeToReport_) {
        resizeToReport_ = false;
        flush();
        record = InputRecord{};
        record.kind = InputKind::resize;
        return true;
    }
    if (wait && fullRedraw_ && screen_ != nullptr) {
        flush();
    }
    if (takeDecodedKey(record)) {
        return true;
    }
    struct pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int ready;
    if (!wait && pending_.empty()) {
        // Nothing under way: only what is there now.
        ready = poll(fds, options_.handleSignals ? 2 : 1, 0);
        if (ready <= 0) {
            idle = true;
            return false;
        }
    } else {
        ready = waitForInput(fds);
        if (ready < 0) {
            return false;
        }
        if (ready == 0) {
            return takeKeyAfterPause(record);
        }
    }
    if (options_.handleSignals && (fds[1].revents & POLLIN)) {
        drainWakePipe(wakePipe_[0]);
    }
    if (fds[0].revents & POLLIN) {
        readTerminalBytes();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        endRun(kTerminalLostExitCode);
    }
    // Bytes read or only a wake-up: the next turn looks at the flags again.
    return false;
}

InputRecord TerminalConsole::readInput() {
    if (restored_) {
        // The terminal was given back: Esc, so that any loop still reading ends.
        return keyRecord(keyForVirtualKey(kVkEscape, 0));
    }
    flush();
    InputRecord record{};
    bool idle = false;
    while (!takeInput(record, true, idle)) {
    }
    return record;
}

bool TerminalConsole::pollInput(InputRecord& record) {
    if (restored_) {
        return false;
    }
    bool idle = false;
    while (!takeInput(record, false, idle)) {
        if (idle) {
            return false;
        }
    }
    return true;
}

// --- Giving the terminal back -----------------------------------------------

void TerminalConsole::printLastScreen() {
    int visibleRows = std::min(rows_, terminalRows_);
    int visibleColumns = std::min(columns_, terminalColumns_);
    auto blank = [&](size_t k) {
        return (characters_[k] == Char(' ') || characters_[k] == 0) && attributes_[k] == 7;
    };
    int lastRow = visibleRows - 1;
    while (lastRow >= 0) {
        size_t start = static_cast<size_t>(lastRow) * columns_;
        bool empty = true;
        for (int c = 0; c < visibleColumns && empty; ++c) {
            empty = blank(start + c);
        }
        if (!empty) {
            break;
        }
        --lastRow;
    }
    std::string text;
    std::u32string cellText;
    for (int r = 0; r <= lastRow; ++r) {
        size_t start = static_cast<size_t>(r) * columns_;
        int end = visibleColumns;
        while (end > 0 && blank(start + end - 1)) {
            --end;
        }
        int current = -1;
        for (int c = 0; c < end;) {
            uint16_t attribute = attributes_[start + c] & 0xFF;
            if (attribute != current) {
                appendSgr(text, attribute);
                current = attribute;
            }
            int span;
            if (glyphToDraw(start + c, start + visibleColumns, cellText, span)) {
                bool padded = false;
                fitToCharset(cellText, span, padded);
                for (char32_t character : cellText) {
                    charset_.append(text, character);
                }
                if (padded) {
                    text += ' ';
                }
                c += span;
                continue;
            }
            Glyph glyph = plainGlyphAt(characters_.data() + start, c, end);
            char32_t shown = charset_.shown(static_cast<char32_t>(glyph.character));
            charset_.append(text, shown);
            if (glyph.padded || (glyph.cells == 2 && characterColumns(shown) != 2)) {
                text += ' ';
            }
            c += glyph.cells;
        }
        text += "\x1b[0m\r\n";
    }
    writeAllBytes(fd_, text.data(), text.size());
}

void TerminalConsole::restore() {
    if (restored_) {
        return;
    }
    restored_ = true;
    bool wasActive = screen_ != nullptr;
    if (options_.handleSignals) {
        // From here on a signal ends the run at once.
        setSignalDisplayEntered(false);
    }
    if (wasActive) {
        set_term(screen_);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        fclose(output_);
        output_ = nullptr;
        writeAllBytes(fd_, kPasteOff, sizeof kPasteOff - 1);
        if (titlePushed_) {
            writeAllBytes(fd_, kTitlePop, sizeof kTitlePop - 1);
        }
    }
    tcsetattr(fd_, TCSADRAIN, &original_);
    if (wasActive && options_.keepLastScreen) {
        printLastScreen();
    }
    if (wasActive) {
        std::setlocale(LC_CTYPE, savedLocale_.c_str());
    }
    removeSignals();
    if (holdingOutput_) {
        holdStandardOutput(false);
        holdingOutput_ = false;
    }
    close(fd_);
    fd_ = -1;
}

// --- Opening ----------------------------------------------------------------

namespace {

enum class TypeFit { usable, unknown, cannotPlaceCursor };

// Whether this system has a description of the type, and whether that
// terminal can place the cursor.
TypeFit fitOfType(const char* type, int fd) {
    int status = 0;
    if (setupterm(type, fd, &status) != OK) {
        return TypeFit::unknown;
    }
    char* cursorAddress = tigetstr("cup");
    bool usable = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return usable ? TypeFit::usable : TypeFit::cannotPlaceCursor;
}

void setRefusal(std::string* refusal, std::string text) {
    if (refusal != nullptr) {
        *refusal = std::move(text);
    }
}

// Control characters of a type named in a sentence show as '?': $TERM is
// outside input and the sentence goes to the terminal.
std::string printableType(const char* type) {
    std::string text;
    for (const char* p = type; *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        text += c < 0x20 || c == 0x7F ? '?' : *p;
    }
    return text;
}

}  // namespace

std::unique_ptr<TerminalConsole> openTerminalConsoleOn(int fd, const TerminalOptions& options,
                                                       std::string* refusal) {
    setRefusal(refusal, kNoTerminalMessage);
    if (fd < 0 || !isatty(fd)) {
        return nullptr;
    }
    const char* type = options.terminalType != nullptr ? options.terminalType : getenv("TERM");
    if (type == nullptr || *type == 0) {
        return nullptr;
    }
    // The terminal type must be known and able to place the cursor. A type
    // without a description here is shown through a common one that speaks
    // the same sequences.
    TypeFit fit = fitOfType(type, fd);
    const char* shownAs = type;
    for (const char* const* fallback = options.fallbackTypes;
         fit == TypeFit::unknown && fallback != nullptr && *fallback != nullptr; ++fallback) {
        if (fitOfType(*fallback, fd) == TypeFit::usable) {
            fit = TypeFit::usable;
            shownAs = *fallback;
        }
    }
    if (fit == TypeFit::unknown) {
        setRefusal(refusal, std::string(kWideBuild ? "kez" : "kez8") + ": unknown terminal type '" +
                                printableType(type) + "'\n");
    }
    if (fit != TypeFit::usable) {
        return nullptr;
    }
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return nullptr;
    }
    setRefusal(refusal, std::string());
    return std::unique_ptr<TerminalConsole>(new TerminalConsole(own, shownAs, options));
}

std::unique_ptr<TerminalConsole> openTerminalConsole(const TerminalOptions& options,
                                                     std::string& refusal) {
    refusal = kNoTerminalMessage;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<TerminalConsole> console = openTerminalConsoleOn(fd, options, &refusal);
    close(fd);
    return console;
}

namespace {
std::unique_ptr<TerminalConsole> programTerminal;
}

bool startTerminalConsole(bool keepLastScreen, std::string& refusal) {
    TerminalOptions options;
    options.keepLastScreen = keepLastScreen;
    std::unique_ptr<TerminalConsole> terminal = openTerminalConsole(options, refusal);
    if (terminal == nullptr) {
        return false;
    }
    programTerminal = std::move(terminal);
    setConsole(programTerminal.get());
    return true;
}

void stopTerminalConsole() {
    if (programTerminal == nullptr) {
        return;
    }
    programTerminal->restore();
    setConsole(nullptr);
    programTerminal.reset();
}
