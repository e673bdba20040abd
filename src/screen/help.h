// The help viewer: pages of fixed text, 80 characters a row, paged with the
// keyboard until Esc.
#pragma once

// Page lists end with a null entry.
extern const char* const mainHelpPages[];
extern const char* const colourHelpPages[];

void showHelp(const char* const* pages, int screenHeight);
