// Whole names between UTF-16 and the two 8-bit code pages, as name recovery
// compares them with the bytes an 8-bit caller passed.
#pragma once

#include <cstddef>
#include <string>

// One byte per character: a character the code page lacks (a surrogate pair
// counts as one) becomes "?". A unit U+DC80-U+DCFF stands for a byte of a name
// that is not UTF-8; that byte is taken as a Windows-1252 character, so its
// ANSI form is the byte itself and its OEM form the byte converted to OEM.
std::string nameToAnsiBytes(const char16_t* name, size_t count);
std::string nameToOemBytes(const char16_t* name, size_t count);

// Each byte as its Windows-1252 character.
std::u16string ansiBytesToName(const char* bytes, size_t count);

// Byte by byte between the code pages; a character the target lacks becomes
// "?".
std::string ansiBytesToOem(const std::string& bytes);
std::string oemBytesToAnsi(const std::string& bytes);
