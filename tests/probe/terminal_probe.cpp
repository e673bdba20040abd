// A small program for the terminal console test: it draws a marked-up text
// and a few cells on the real terminal, then logs every key code (and every
// resize) to the file named by its argument until q. The tmux test types
// keys into it and reads the screen and the log back.
#include <cstdio>
#include <cstdlib>

#include "platform/console/keyboard.h"
#include "platform/console/terminal_console.h"
#include "platform/system/system.h"
#include "screen/draw.h"

namespace {

void drawSample() {
    Palette palette;
    palette.words[0] = 0x07;
    palette.words[1] = 0x1E;  // bright yellow on blue
    palette.words[2] = 0x4F;  // bright white on red
    writeMarkup(KEZ_TEXT("%1Hello %2World"), 1, 2, palette);
    const Char cells[] = {Char('c'), Char('e'), Char('l'), Char('l'), Char('s')};
    const uint16_t attributes[] = {0x2F, 0x2F, 0x70, 0x70, 0x70};
    writeCells(cells, attributes, 5, 3, 0);
    setCursorVisible(false);
}

void logKeysUntilQ(FILE* log) {
    for (;;) {
        int code = readKeyOrResize();
        if (code == kResizeEvent) {
            ConsoleSize size = console().largestWindowSize();
            std::fprintf(log, "R%dx%d\n", size.columns, size.rows);
        } else {
            std::fprintf(log, "%d\n", code);
        }
        std::fflush(log);
        if (code == 'q') {
            return;
        }
    }
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fputs("usage: terminal_probe KEY-LOG\n", stderr);
        return 2;
    }
    FILE* log = std::fopen(arguments[1], "w");
    if (log == nullptr) {
        std::perror(arguments[1]);
        return 2;
    }
    std::string refusal;
    if (!startTerminalConsole(false, refusal)) {
        std::fputs(refusal.c_str(), stderr);
        return 2;
    }
    drawSample();
    // Output written while the display is up appears after it is gone.
    const char message[] = "held message\n";
    writeStandardOutput(message, sizeof message - 1);
    logKeysUntilQ(log);
    std::fclose(log);
    stopTerminalConsole();
    return 0;
}
