// The console on a real terminal. The cell buffer lives here; ncurses (wide
// characters) shows its top-left part on the terminal, sending only cells
// that changed. The terminal is opened as the controlling terminal
// (/dev/tty), so standard input and output may be redirected.
//
// Nothing is sent to the terminal before the first cell is drawn: runs that
// end before drawing leave it as it was. Drawing appears when the next input
// record is read or on flush(). From the opening on, keys are read in raw
// mode (no echo; Ctrl+C, Ctrl+\ and Ctrl+Z still raise their signals) and
// decoded by key_decoder.h.
//
// When the console owns the process signals (TerminalOptions::handleSignals):
// SIGINT, SIGQUIT, SIGHUP and SIGTERM restore the terminal and end the
// program with exit code 128 + signal, without anything else of the exit
// path (the settings are not saved); SIGTSTP restores the terminal and stops,
// SIGCONT takes it back and redraws the whole screen; SIGWINCH redraws at
// once and becomes a resize record (the handlers: terminal_signals.h). End of input or a lost
// terminal end the program the same way with kTerminalLostExitCode.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/cell_console.h"
#include "platform/console/terminal_charset.h"

// The exit code of a run whose terminal went away (128 + SIGHUP).
inline constexpr int kTerminalLostExitCode = 129;

// The sentence for standard error when an interactive run has no terminal.
inline constexpr const char kNoTerminalMessage[] =
    "No terminal is available for the interactive display; use -b for batch mode.\n";

// Descriptions tried, in order, for a terminal type this system has none of
// (common over ssh from newer terminals, which speak the same sequences).
inline constexpr const char* kFallbackTerminalTypes[] = {"xterm-256color", "xterm", nullptr};

struct TerminalOptions {
    const char* terminalType = nullptr;  // terminfo name; null takes $TERM
    // Null-ended list of descriptions to fall back on for an unknown type.
    const char* const* fallbackTypes = kFallbackTerminalTypes;
    bool handleSignals = true;    // install the signal handling above
    bool keepLastScreen = false;  // leave the last screen on the main screen (-z)
};

class TerminalConsole : public CellConsole {
  public:
    ~TerminalConsole() override;

    // Refuses buffers of more than 2^22 cells.
    bool setBufferSize(ConsoleSize size) override;
    // The terminal's current size.
    ConsoleSize largestWindowSize() override;
    // Sent to the terminal with the next drawing.
    void setTitle(const Char* title) override;

    InputRecord readInput() override;
    bool pollInput(InputRecord& record) override;

    // A window that always lies inside its work area, in pixels of the
    // terminal's cells; moving it does nothing.
    PixelRect windowRect() override;
    PixelRect clientRect() override;
    PixelRect monitorWorkArea() override;
    PixelRect primaryWorkArea() override;
    void moveWindow(int32_t left, int32_t top) override;

    void flush() override;

    // Gives the terminal back as it was found: alternate screen left, modes
    // and cursor restored, title restored where the terminal keeps a title
    // stack, output held back meanwhile written. Under keepLastScreen the
    // last screen is then printed on the main screen. Safe to call twice;
    // the destructor calls it.
    void restore();

    // Whether the full-screen display was entered (something was drawn).
    bool displayActive() const { return screen_ != nullptr; }

  protected:
    // Marks the rows of the written cells for drawing.
    void cellsWritten(int row, int column, uint32_t wanted, uint32_t written) override;

  private:
    friend std::unique_ptr<TerminalConsole> openTerminalConsoleOn(int fd,
                                                                  const TerminalOptions& options,
                                                                  std::string* refusal);
    TerminalConsole(int fd, std::string terminalType, const TerminalOptions& options);

    bool activate();
    void applyInputMode();
    // The signal handling (terminal_signals.cpp): taking the process's
    // signals, giving them back, and acting on what the handlers noted.
    void installSignals();
    void removeSignals();
    void handleSignalFlags();
    // After a stop: everything is drawn anew, cursor state and title too.
    void redrawAfterContinue();
    bool updateTerminalSize();
    void drawRow(int row);
    bool glyphToDraw(size_t index, size_t rowEnd, std::u32string& text, int& span) const;
    int colourPair(uint16_t attribute, unsigned& extra);
    void sendTitle();
    void printLastScreen();
    [[noreturn]] void endRun(int exitCode);

    // The steps of activate: the user's locale for the terminal (the
    // program's is kept to put back), and curses on the terminal.
    void chooseLocale();
    bool startCurses();
    // The steps of readInput. A key decoded from the pending bytes, if they
    // hold a whole one; an overlong sequence is dropped.
    bool takeDecodedKey(InputRecord& record);
    // Keeps the record of a low surrogate for the next read.
    void holdTrailing(const InputRecord& record, char16_t trailing);
    // What the pending bytes mean when nothing more came within the pause.
    bool takeKeyAfterPause(InputRecord& record);
    // Waits for terminal bytes or a wake-up from a signal handler, no longer
    // than the pause that completes the pending bytes: the number of ready
    // descriptors, 0 after the pause, -1 when a signal came first.
    int waitForInput(struct pollfd* fds);
    // Reads the bytes the terminal sent into the pending bytes.
    void readTerminalBytes();
    // One turn of reading input: true with a record when one is complete.
    // With `wait` false and no key under way, only what has arrived is
    // looked at, and `idle` is set when nothing has.
    bool takeInput(InputRecord& record, bool wait, bool& idle);
    // Fits what a cell sends to the terminal's character set: `text` (a
    // character and its marks) over `span` cells.
    void fitToCharset(std::u32string& text, int span, bool& padded);

    int fd_;
    std::string terminalType_;
    TerminalOptions options_;
    struct termios original_ {};
    bool inputModeSet_ = false;
    bool restored_ = false;

    std::vector<bool> rowDirty_;
    int terminalColumns_;
    int terminalRows_;
    int cellWidth_ = 8;
    int cellHeight_ = 16;

    bool titlePending_ = false;
    bool titlePushed_ = false;
    bool titleCapable_ = false;

    bool drawn_ = false;  // cells were written: the display is wanted
    bool displayFailed_ = false;
    bool fullRedraw_ = true;
    bool resizeToReport_ = false;
    struct screen* screen_ = nullptr;
    FILE* output_ = nullptr;
    std::string savedLocale_;
    int colourCount_ = 0;  // 16, 8 or 0 (no colour)
    short pairs_[256];
    short nextPair_ = 1;
    bool holdingOutput_ = false;

    struct RowCells;
    std::unique_ptr<RowCells> rowCells_;  // drawRow's buffer

    TerminalCharset charset_;

    std::string pending_;  // key bytes not yet decoded
    // The second record of a character that takes two (its low surrogate),
    // returned by the next read.
    std::optional<InputRecord> trailing_;
    bool discarding_ = false;
    // Within a bracketed paste: its text is taken up to the first line
    // break, the rest dropped.
    enum class Paste { none, text, dropping };
    Paste paste_ = Paste::none;
    int wakePipe_[2] = {-1, -1};
};

// Opens the controlling terminal. Null when there is none, or when no
// description fits its type or it cannot place the cursor; `refusal` then
// holds the sentence for standard error.
std::unique_ptr<TerminalConsole> openTerminalConsole(const TerminalOptions& options,
                                                     std::string& refusal);
// The same on an open terminal descriptor (tests: a pseudo-terminal). The
// descriptor is duplicated; the caller keeps its own.
// When it gives no console, `refusal` (if given) receives the sentence for
// standard error: no terminal at all, or a type that no description fits.
std::unique_ptr<TerminalConsole> openTerminalConsoleOn(int fd, const TerminalOptions& options,
                                                       std::string* refusal = nullptr);

// The program's console: opens the controlling terminal with signal handling
// (keeping the last screen when `keepLastScreen`, as under -z), and makes it
// the console. False, with
// nothing changed, when there is no terminal; `refusal` then holds the
// sentence for standard error (kNoTerminalMessage, or the unknown terminal
// type named) and the caller exits with 2.
bool startTerminalConsole(bool keepLastScreen, std::string& refusal);
// Restores the terminal and forgets the console (no-op when none is open).
void stopTerminalConsole();
