// A one-line prompt drawn over a screen row: a label and the text the user
// types after it. Printable characters (wide ones too) are added at the end,
// Backspace takes the last one back, Ctrl+U clears the text, Enter accepts
// and Esc cancels. Pasted text is added as typed text (the terminal gives it
// up to its first line break); input already there behind the Enter (an
// unbracketed paste's next lines) is dropped.
#pragma once

#include <string>

#include "platform/text/chars.h"
#include "screen/view.h"

enum class PromptEnd {
    accepted,   // Enter: `text` holds what was typed
    cancelled,  // Esc
    resized,    // the terminal changed its size: the screen must be laid out again
};

// The longest text the prompt takes, in characters.
inline constexpr size_t kPromptTextLimit = 256;

// Reads a line at `row`, cells 0 to `width` - 1, `text` holding what was
// typed before (empty, or the text of a prompt that a resize interrupted).
// The text is Unicode in both builds: kez8 keeps characters its code page
// lacks, so that they can be looked for in UTF-8 files.
// The row is given back as it was, unless the terminal changed its size.
PromptEnd readPromptLine(const Char* label, int row, int width, std::u32string& text,
                         const Palette& palette);
