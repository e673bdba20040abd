#include "names/name_recovery.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/directory.h"
#include "platform/text/name_codepages.h"

namespace {

// Only names that say where they are, absolute ones and those like ./file,
// are looked up; file and dir/file are not.
bool isLookedUp(const Char* name) {
    return name[0] == '/' || (name[0] != 0 && name[1] == '/');
}

// The characters of an 8-bit name in the name buffer's character type.
std::basic_string<Char> fromAnsi(const char* bytes, size_t count) {
#ifdef KEZ_NARROW
    return std::string(bytes, count);
#else
    return ansiBytesToName(bytes, count);
#endif
}

}  // namespace

NameFinder::NameFinder() {
    reset();
}

NameFinder::~NameFinder() = default;

void NameFinder::reset() {
    nameLength = 0;
    leafLength = 0;
    leafNarrow = nullptr;
    fullName = nullptr;
    leafWide = nullptr;
    found = 0;
    nameBuffer = nullptr;
    searchName = nullptr;
    noWildcard = 1;
}

void NameFinder::pointIntoBuffer(bool hasSeparator) {
    nameBuffer = nameStorage.data();
    searchName = nameBuffer;
    fullName = nameBuffer;
    leafWide = hasSeparator ? nameBuffer + (nameLength - leafLength) : nameBuffer;
}

void NameFinder::takeName(std::basic_string<Char> name, bool hasSeparator) {
    nameStorage = std::move(name);
    pointIntoBuffer(hasSeparator);
}

bool NameFinder::lookUpBuffer() {
    if (!isLookedUp(nameBuffer)) {
        return false;
    }
    std::vector<DirectoryEntry> matches;
    if (!searchDirectory(searchName, matches)) {
        return false;
    }
    // The name is used as it stands, so only an entry of exactly that name
    // will do, not one that a "?" in it merely matches.
    for (const DirectoryEntry& entry : matches) {
        if (entry.name == leafWide) {
            return true;
        }
    }
    return false;
}

bool NameFinder::lookupNarrow(const char* name) {
    reset();
    const char* slash = std::strrchr(name, '/');
    if (slash != nullptr) {
        leafNarrow = slash + 1;
        leafLength = static_cast<int32_t>(std::strlen(leafNarrow));
        noWildcard = std::strchr(leafNarrow, '?') == nullptr ? 1 : 0;
    }
    nameLength = static_cast<int32_t>(std::strlen(name));
    takeName(fromAnsi(name, static_cast<size_t>(nameLength)), slash != nullptr);
    return lookUpBuffer();
}

bool NameFinder::acceptable(const std::basic_string<Char>& candidate) const {
#ifdef KEZ_NARROW
    const std::string& ansi = candidate;
    std::string oem = ansiBytesToOem(candidate);
#else
    std::string ansi = nameToAnsiBytes(candidate.data(), candidate.size());
    std::string oem = nameToOemBytes(candidate.data(), candidate.size());
#endif
    return ansi == leafNarrow || oem == leafNarrow || oemBytesToAnsi(oem) == leafNarrow;
}

void NameFinder::replaceLeaf(const std::basic_string<Char>& storedName) {
    nameStorage.resize(static_cast<size_t>(nameLength - leafLength));
    nameStorage += storedName;
    pointIntoBuffer(true);
}

bool NameFinder::patternSearch() {
    if (leafNarrow == nullptr) {
        return false;  // no lookupNarrow on a name with a directory before
    }
    int passes = noWildcard == 0 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass == passes) {
            // Only the dots and the length of the component are trusted now.
            for (int32_t k = 0; k < leafLength; ++k) {
                if (leafWide[k] != '.') {
                    leafWide[k] = '?';
                }
            }
        }
        std::vector<DirectoryEntry> matches;
        if (!searchDirectory(searchName, matches)) {
            continue;
        }
        for (const DirectoryEntry& entry : matches) {
            if (acceptable(entry.name)) {
                found = 1;
                replaceLeaf(entry.name);
                return true;
            }
        }
    }
    std::basic_string<Char> leaf = fromAnsi(leafNarrow, static_cast<size_t>(leafLength));
    std::copy(leaf.begin(), leaf.end(), leafWide);
    return false;
}

#ifndef KEZ_NARROW

WideNameFinder::WideNameFinder() : leafWideInput(nullptr) {}

WideNameFinder::~WideNameFinder() = default;

bool WideNameFinder::lookupWide(const char16_t* name) {
    reset();
    leafWideInput = nullptr;
    size_t length = textLength(name);
    std::u16string whole(name, length);
    size_t slash = whole.rfind(u'/');
    if (slash != std::u16string::npos) {
        leafWideInput = name + slash + 1;
        leafLength = static_cast<int32_t>(length - slash - 1);
        noWildcard = whole.find(u'?', slash + 1) == std::u16string::npos ? 1 : 0;
    }
    nameLength = static_cast<int32_t>(length);
    takeName(std::move(whole), slash != std::u16string::npos);
    return lookUpBuffer();
}

bool WideNameFinder::resolve(const char16_t* name) {
    if (lookupWide(name)) {
        return true;
    }
    if (noWildcard == 1) {
        return false;
    }
    // The bytes the 8-bit caller passed, as far as they can be told: a byte
    // that was not UTF-8 comes back as itself, a character the ANSI code page
    // lacks as "?".
    std::string ansi = nameToAnsiBytes(name, textLength(name));
    if (lookupNarrow(ansi.c_str())) {
        return true;
    }
    return patternSearch();
}

#endif

bool recoverFileName(const Char* argument, std::basic_string<Char>& found) {
    found.clear();
#ifdef KEZ_NARROW
    NameFinder finder;
    bool recovered =
        finder.lookupNarrow(argument) || (finder.noWildcard == 0 && finder.patternSearch());
#else
    WideNameFinder finder;
    bool recovered = finder.resolve(argument);
#endif
    if (recovered) {
        found = finder.fullName;
    }
    return recovered;
}
