#include "screen/colour_setup.h"

#include "platform/console/keyboard.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "screen/help.h"
#include "settings/settings_file.h"
#include "window/sizing.h"

namespace {

// The screen is this size at the top-left of the buffer, whatever the
// console's size.
constexpr int kSetupWidth = 80;
constexpr int kSetupHeight = 25;
// The row of the help's first page that names the settings file.
constexpr int kSettingsFileRow = 5;
const Char* const kNoSettingsFile = KEZ_TEXT("(none: this run saves no settings)");
constexpr int kFirstFillerRow = 6;
constexpr int kLastFillerRow = 20;
constexpr int kFirstMenuRow = 22;

// Row i (from 1) of each sample pane; each list ends with an empty entry.
// Every left line is 39 cells (the last one blank in the frame colour, the
// column between the pane and the divider), every right line 38.
const Char* const colourSampleLeft[] = {
    KEZ_TEXT("%6   1 %2Identical line                   %1 "),
    KEZ_TEXT("%6   2 %4Line with %5some%4 differences       %1 "),
    KEZ_TEXT("%6   3 %5Totally dif%4f%5ering line%4           %1 "),
    KEZ_TEXT("%6   4 %2                                 %1 "),
    KEZ_TEXT("%6   5 %2**** Colour setup screen ****    %1 "),
    KEZ_TEXT(""),
};
const Char* const colourSampleRight[] = {
    KEZ_TEXT("%6   1 %2Identical line                   %1"),
    KEZ_TEXT("%6   2 %4Line with %5few %4 differences       %1"),
    KEZ_TEXT("%6   3 %5Empty line %4f%5ollows    %4           %1"),
    KEZ_TEXT("%6   4 %2                                 %1"),
    KEZ_TEXT("%6   5 %2**** Colour setup screen ****    %1"),
    KEZ_TEXT(""),
};
const Char* const kFillerLeft = KEZ_TEXT("%6     %2                                 %1 ");
const Char* const kFillerRight = KEZ_TEXT("%6     %2                                 %1");

const Char* const kSetupMenu[3] = {
    KEZ_TEXT("%1 COLOUR   %2F%1rame and menu   %2I%1dentical lines   %2L%1ine numbers   "
             "%2R%1estore defaults    "),
    KEZ_TEXT("%1 SETUP    %2M%1atching chars   %2D%1iffering chars in differing line   "
             "%2K%1ill kez.ini     "),
    KEZ_TEXT("%1 Uppercase: foreground  Lowercase: background   %2F1%1 help   %2ENTER%1 save  "
             "%2ESC%1 abort "),
};

void drawSetupScreen(const Palette& palette) {
    // The sample panes are drawn as if the menu were shown, so that the frame
    // ends on row 21 and leaves rows 22-24 to the setup's own menu.
    PaneGeometry g = drawPaneFrame(kSetupWidth, kSetupHeight, false, false, KEZ_TEXT("colour1.txt"),
                                   KEZ_TEXT("colour2.txt"), palette);
    int row = 1;
    for (; colourSampleLeft[row - 1][0] != 0; ++row) {
        writeMarkupInRow(colourSampleLeft[row - 1], row, g.leftColumn + 1, palette);
        writeMarkupInRow(colourSampleRight[row - 1], row, g.rightColumn + 1, palette);
    }
    for (row = kFirstFillerRow; row <= kLastFillerRow; ++row) {
        writeMarkupInRow(kFillerLeft, row, g.leftColumn + 1, palette);
        writeMarkupInRow(kFillerRight, row, g.rightColumn + 1, palette);
    }
    for (int k = 0; k < 3; ++k) {
        writeMarkupInRow(kSetupMenu[k], kFirstMenuRow + k, 0, palette);
    }
}

// The letter of each editable colour word: upper case steps its foreground
// (bits 0-3), lower case its background (bits 4-7). A nibble wraps from 15 to
// 0, the other nibble is kept, and the upper byte is cleared.
const struct {
    int letter;
    ColourWord word;
} kColourKeys[] = {
    {'F', colourFrame},      {'I', colourIdentical}, {'L', colourLineNumbers},
    {'M', colourMatchChars}, {'D', colourDiffering},
};

// Steps a colour when the key is one of the colour letters.
bool stepColour(int key, Palette& palette) {
    for (const auto& entry : kColourKeys) {
        uint16_t& colour = palette.words[entry.word];
        if (key == entry.letter) {
            colour = static_cast<uint16_t>(((colour + 1) & 0x0F) | (colour & 0xF0));
            return true;
        }
        if (key == entry.letter - 'A' + 'a') {
            colour = static_cast<uint16_t>((colour + 0x10) & 0xFF);
            return true;
        }
    }
    return false;
}

}  // namespace

int colourSetup(Palette& palette, const ColourSources& sources, WindowSizeState& sizes) {
    bool killRequested = false;
    clearScreen(palette[colourFrame]);
    for (;;) {
        drawSetupScreen(palette);
        int key = readKeyOrResize();
        if (stepColour(key, palette)) {
            continue;
        }
        switch (key) {
            case kKeyEnter:
                return colourFileWrite;
            case kKeyEscape:
                palette = sources.saved;
                return killRequested ? colourFileDelete : colourFileNothing;
            case 'R':
            case 'r':
                palette = sources.builtIn;
                break;
            case 'k':
                killRequested = true;
                palette = sources.saved;
                break;
            case kKeyF1:
                showHelp(colourHelpPages, kSetupHeight, palette, sizes, false,
                         HelpName{0, kSettingsFileRow,
                                  sources.settingsFile.empty() ? kNoSettingsFile
                                                               : sources.settingsFile.c_str()});
                break;
            case kResizeEvent:
                // Drawn again on the terminal's new size, whole once it holds
                // the 80 x 25 screen.
                followTerminalSize(sizes);
                clearScreen(palette[colourFrame]);
                break;
            default:
                // Other keys (K among them): drawn again.
                break;
        }
    }
}
