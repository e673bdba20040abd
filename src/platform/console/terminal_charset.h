// The character set the terminal is spoken to in: the one of the user's
// locale (LC_CTYPE). Under a UTF-8 locale every character goes as it is.
// Under any other the terminal gets only what that set holds, and never a
// byte in 0x80-0x9F (a terminal that reads 8-bit controls takes such a byte
// as one: 0x9B starts a control sequence); every other character is sent
// as a stand-in from ASCII: lines of the box-drawing set as '-', '=', '|'
// or '+', block elements as '#', arrows and pointers as '<', '^', '>' and
// 'v', a no-break space as a space, anything else as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TerminalCharset {
  public:
    // Takes the character set of the locale now in effect (LC_CTYPE).
    void takeLocale();
    bool utf8() const { return utf8_; }
    // The character sent for `c`: itself where the set holds it, else its
    // stand-in.
    char32_t shown(char32_t c);
    // Appends the bytes of shown(c) in the set.
    void append(std::string& out, char32_t c);

  private:
    bool holds(char32_t c);

    bool utf8_ = true;
    // For the BMP: 0 not yet asked, 1 held, 2 not held.
    std::vector<uint8_t> held_;
};

// The ASCII stand-in for a character a set lacks.
char32_t asciiStandIn(char32_t c);
