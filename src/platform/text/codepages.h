// The two 8-bit code pages of the program (ANSI is Windows-1252, OEM is code
// page 437), UTF-8 conversion, and the character classification and case
// mapping that comparison relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Single-byte conversions.
char16_t ansiToUnicode(uint8_t byte);
// With `glyphs` the control bytes 0x01-0x1F and 0x7F give the screen glyphs
// of code page 437 (smiley, heart, ...) instead of the control characters.
char16_t oemToUnicode(uint8_t byte, bool glyphs);
// What kez8 shows for one byte of 8-bit text: its code page 437 character
// with the control bytes as screen glyphs (NUL as a blank); under the ANSI
// set the byte is first converted from Windows-1252 to 437.
char32_t legacyByteShown(uint8_t byte, int ansiCharset);
// -1 when the character has no byte in that code page.
int unicodeToAnsi(char16_t unit);
int unicodeToOem(char16_t unit);
// Byte conversions between the two code pages; a character that the target
// lacks becomes '?'.
uint8_t ansiByteToOem(uint8_t byte);
uint8_t oemByteToAnsi(uint8_t byte);

// Unicode simple lower-casing and the white-space property of one UTF-16 unit,
// as the C library answers them under C.UTF-8.
char16_t lowerUnit(char16_t unit);
bool isSpaceUnit(char16_t unit);
// Terminal columns of one Unicode character, as the C library's wcwidth()
// answers under C.UTF-8: 2 for East Asian Wide and Fullwidth characters and
// most emoji, 1 for other printable characters, 0 for combining marks and
// other zero-width characters (U+0301, variation selectors, zero-width
// joiner), -1 for what no cell can show (control characters, surrogates).
int characterColumns(char32_t c);

// The visible one-column character that stands in on the screen for a
// direction control (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
// which would make the terminal reorder what it shows; 0 for any other
// character. Each control has a stand-in of its own.
char32_t directionControlStandIn(char32_t c);
// A character of a name as the titles and sentences show it: a control
// character (C0, DEL, C1) as '?', a direction control as its stand-in, any
// other character as itself.
char32_t printableCharacter(char32_t c);
// Characters that stay in their cell but are never sent to the terminal:
// terminals disagree on their width (the presentation selectors U+FE0E and
// U+FE0F, the zero-width joiner).
bool neverSentToTerminal(char32_t c);
// Columns a character takes in the cells of the screen: characterColumns,
// except that a direction control takes the one column of its stand-in.
int cellColumns(char32_t c);

// isspace() of the C locale: blank, tab, LF, VT, FF, CR.
inline bool isSpaceByte(uint8_t byte) {
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}
// A byte lower-cased as a Windows-1252 character.
uint8_t lowerAnsiByte(uint8_t byte);
// One Unicode character lower-cased as lowerUnit does (characters beyond
// the BMP stay as they are, as their surrogates do in UTF-16 text).
char32_t lowerCharacter(char32_t c);

// What a byte text is as UTF-8: not UTF-8 at all (a malformed, overlong,
// surrogate or cut sequence anywhere), ASCII only, or valid UTF-8 with at
// least one multi-byte character. Runs at memory speed on ASCII stretches.
enum class Utf8Text { invalid, asciiOnly, multiByte };
Utf8Text classifyUtf8(const uint8_t* bytes, size_t count);

// classifyUtf8 of a text taken a piece at a time, in order, as it arrives;
// a character may be cut between two pieces.
class Utf8Classifier {
  public:
    void add(const uint8_t* bytes, size_t count);
    // The text so far; a character left unfinished at its end is invalid.
    Utf8Text result() const;
    // Whether the text so far is valid and ends between characters: ASCII
    // bytes added now would change nothing.
    bool betweenCharacters() const { return !invalid_ && (state_ & 63) == 0; }

  private:
    uint64_t state_ = 0;
    bool multiByte_ = false;
    bool invalid_ = false;
};

// The UTF-8 sequence that starts at bytes[i]: its length, with the
// character in `c`; 0 when the bytes there are not a valid, complete,
// shortest-form sequence.
size_t utf8SequenceAt(const uint8_t* bytes, size_t count, size_t i, char32_t& c);

// Appends one character as UTF-8 (a surrogate as its three bytes, as it
// stands).
void appendUtf8(std::string& out, char32_t c);

// UTF-8 to UTF-16; malformed sequences become U+FFFD and characters beyond
// the BMP surrogate pairs. With a null destination only counts the units.
size_t utf8ToUtf16(const uint8_t* bytes, size_t count, char16_t* destination);

// Command-line arguments and file names: a byte that is not part of valid
// UTF-8 becomes U+DC00 + byte, and turns back into the same byte, so that
// every name the system accepts round-trips exactly.
std::u16string bytesToName(const char* bytes, size_t count);
std::string nameToBytes(const char16_t* name, size_t count);

// A name (or any text from outside: a label, an option) as the program's
// sentences show it: its UTF-8 with each control character (C0, DEL, C1)
// as '?' and each direction control as its stand-in, so that no name can
// steer or reorder the terminal a sentence reaches. Bytes that are not UTF-8
// stay as they are, except 0x80-0x9F, which a terminal reading 8-bit
// controls would take as one: they show as '?' too.
std::string printableName(const char16_t* name, size_t count);
