#include "screen/prompt.h"

#include <algorithm>
#include <vector>

#include "platform/console/console.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"
#include "screen/draw.h"

namespace {

constexpr uint16_t kVirtualBack = 8;
constexpr uint16_t kVirtualTab = 9;
constexpr uint16_t kVirtualReturn = 13;
constexpr uint16_t kVirtualEscape = 27;
constexpr char16_t kCtrlU = 0x15;

// One character of the prompt line with its cells.
struct PromptCell {
    CellGlyph glyph;
    int columns;
    bool label;
};

void addCharacter(std::vector<PromptCell>& cells, char32_t c, bool label) {
    int columns = characterColumns(c);
    if (columns != 1 && columns != 2) {
        c = kStandIn;  // a tab, a lone surrogate: one cell that shows it is there
        columns = 1;
    }
    PromptCell cell{};
    cell.glyph.base = c;
    cell.glyph.wide = columns == 2;
    cell.columns = columns;
    cell.label = label;
    cells.push_back(cell);
}

std::vector<PromptCell> promptCharacters(const Char* label, const std::u32string& text) {
    std::vector<PromptCell> cells;
    for (const Char* p = label; *p != 0; ++p) {
        addCharacter(cells, cellCharacter(*p), true);
    }
    for (char32_t c : text) {
        addCharacter(cells, c, false);
    }
    return cells;
}

// Draws the label and the text, the end of a text too long for the row
// shown, the cursor after it.
void drawPrompt(const Char* label, const std::u32string& text, int row, int width,
                const Palette& palette) {
    std::vector<PromptCell> characters = promptCharacters(label, text);
    // One cell stays free for the cursor; the text's first characters give
    // way to the rest.
    int used = 1;
    size_t first = characters.size();
    while (first > 0 && used + characters[first - 1].columns <= width) {
        used += characters[first - 1].columns;
        --first;
    }
    std::vector<CellGlyph> glyphs(static_cast<size_t>(width));
    std::vector<uint16_t> attributes(static_cast<size_t>(width), palette[colourFrame]);
    int at = 0;
    for (size_t k = first; k < characters.size(); ++k) {
        const PromptCell& c = characters[k];
        glyphs[static_cast<size_t>(at)] = c.glyph;
        if (c.label) {
            attributes[static_cast<size_t>(at)] = palette[colourIdentical];
        }
        at += c.columns;  // the right half of a wide character stays all zero
    }
    int cursor = at;
    for (; at < width; ++at) {
        glyphs[static_cast<size_t>(at)].base = ' ';
    }
    writeGlyphCells(glyphs.data(), attributes.data(), static_cast<uint32_t>(width), row, 0);
    console().setCursorPosition(row, std::min(cursor, width - 1));
}

bool pressed(const KeyEvent& key, uint32_t flags) {
    return (key.controlKeyState & flags) != 0;
}

// The character a key types, as Unicode: kez8's records carry it beside
// their code page byte; in kez a character beyond 16 bits comes as its two
// surrogates, one record each.
char32_t typedCharacter(const KeyEvent& key) {
    if (key.unicode != 0) {
        return key.unicode;
    }
#ifdef KEZ_NARROW
    return oemToUnicode(static_cast<uint8_t>(key.character), false);
#else
    return key.character;
#endif
}

// Whether the key types a character into the text.
bool typesCharacter(const KeyEvent& key) {
    if (pressed(key, leftCtrlPressed | rightCtrlPressed | leftAltPressed | rightAltPressed)) {
        return false;
    }
    if (key.virtualKey == kVirtualTab) {
        return true;
    }
    char32_t c = typedCharacter(key);
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

// Adds the key's character; a low surrogate joins the high one before it.
void addTyped(std::u32string& text, const KeyEvent& key) {
    char32_t c = typedCharacter(key);
    if (isLowSurrogate(c) && !text.empty() && isHighSurrogate(text.back())) {
        text.back() = joinSurrogates(static_cast<char16_t>(text.back()), static_cast<char16_t>(c));
    } else if (text.size() < kPromptTextLimit) {
        text.push_back(c);
    }
}

// Drops what came in behind an Enter before the prompt could read on: no
// one types that fast, but a paste the terminal did not bracket does, and
// its next lines must not run as commands. True when a resize was among it.
bool dropTypedAhead() {
    bool resized = false;
    InputRecord record;
    while (console().pollInput(record)) {
        resized = resized || record.kind == InputKind::resize;
    }
    return resized;
}

}  // namespace

PromptEnd readPromptLine(const Char* label, int row, int width, std::u32string& text,
                         const Palette& palette) {
    if (text.size() > kPromptTextLimit) {
        text.resize(kPromptTextLimit);
    }
    if (width <= 0) {
        return PromptEnd::cancelled;
    }
    std::vector<Char> savedCharacters(static_cast<size_t>(width));
    std::vector<uint16_t> savedAttributes(static_cast<size_t>(width));
    console().readCharacters(savedCharacters.data(), static_cast<uint32_t>(width), row, 0);
    console().readAttributes(savedAttributes.data(), static_cast<uint32_t>(width), row, 0);
    setCursorVisible(true);
    PromptEnd end;
    for (;;) {
        drawPrompt(label, text, row, width, palette);
        InputRecord record = console().readInput();
        if (record.kind == InputKind::resize) {
            end = PromptEnd::resized;
            break;
        }
        if (record.kind == InputKind::paste) {
            // Pasted text is only ever text: no key of it edits or ends the line.
            if (typesCharacter(record.key)) {
                addTyped(text, record.key);
            }
            continue;
        }
        if (record.kind != InputKind::key || !record.key.keyDown) {
            continue;
        }
        const KeyEvent& key = record.key;
        if (key.virtualKey == kVirtualReturn) {
            end = dropTypedAhead() ? PromptEnd::resized : PromptEnd::accepted;
            break;
        }
        if (key.virtualKey == kVirtualEscape) {
            end = PromptEnd::cancelled;
            break;
        }
        if (key.virtualKey == kVirtualBack || key.character == kVirtualBack) {
            if (!text.empty()) {
                text.pop_back();
            }
        } else if (key.character == kCtrlU && pressed(key, leftCtrlPressed | rightCtrlPressed)) {
            text.clear();
        } else if (typesCharacter(key)) {
            addTyped(text, key);
        }
    }
    setCursorVisible(false);
    if (end != PromptEnd::resized) {
        // After a resize the whole screen is laid out again: the row saved
        // may not even be on it any more.
        console().writeCharacters(savedCharacters.data(), static_cast<uint32_t>(width), row, 0);
        console().writeAttributes(savedAttributes.data(), static_cast<uint32_t>(width), row, 0);
    }
    return end;
}
