// Name recovery (-z): finds the real file behind a name that a calling
// program could only pass in its 8-bit code page, with "?" for characters the
// code page cannot represent, and possibly in the OEM rather than the ANSI
// code page.
//
// A name is looked up only when it is absolute or its second character is
// '/' (./file); the last component is then matched against the entries of its
// directory. Name buffers grow with the name, so no name is ever cut.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/chars.h"

// The lookup on a name in the ANSI code page, and the search by pattern that
// follows a failed one. kez uses it as the base of WideNameFinder; kez8 uses
// it alone, on the argument's bytes.
class NameFinder {
  public:
    NameFinder();
    virtual ~NameFinder();
    NameFinder(const NameFinder&) = delete;
    NameFinder& operator=(const NameFinder&) = delete;

    // True when the name (in kez converted from Windows-1252, in kez8 its
    // bytes as they are) names an entry of its directory exactly. A match
    // that needs a "?" of the name as a wildcard is not taken: the name
    // holding the "?" would not open that file.
    bool lookupNarrow(const char* name);

    // After a failed lookupNarrow: searches the directory for the last
    // component as it stands (when it holds "?") and then for the pattern
    // that keeps only its dots and its length, and accepts the first entry
    // whose ANSI form, OEM form, or OEM form taken back to ANSI is exactly the
    // component received (in kez8: the entry's bytes, their OEM form, or that
    // taken back to ANSI). The accepted entry's stored name then replaces the
    // last component; when none is accepted the component is put back.
    bool patternSearch();

    int32_t nameLength;  // of the name looked up, in characters
    int32_t leafLength;  // of the part after its last '/'; 0 without a '/'
    // The last component inside the name given to lookupNarrow; valid while
    // that name lives (resolve keeps it for its own duration).
    const char* leafNarrow;
    Char* fullName;  // the result: the start of the name buffer
    Char* leafWide;  // the last component inside the name buffer
    uint8_t found;   // the pattern search accepted an entry
    // The name buffer. It grows with the name, so no name is ever cut, and
    // there is no long-name prefix on this system: searchName is always the
    // buffer itself.
    std::basic_string<Char> nameStorage;
    Char* nameBuffer;
    Char* searchName;
    uint8_t noWildcard;  // the last component holds no "?"

  protected:
    void reset();
    // Puts the name into the buffer and sets the pointers into it.
    void takeName(std::basic_string<Char> name, bool hasSeparator);
    // The lookup proper, once the name is in the buffer.
    bool lookUpBuffer();

  private:
    bool acceptable(const std::basic_string<Char>& candidate) const;
    void replaceLeaf(const std::basic_string<Char>& storedName);
    void pointIntoBuffer(bool hasSeparator);
};

#ifndef KEZ_NARROW
// kez: first the UTF-16 argument as it stands, then its ANSI form.
class WideNameFinder : public NameFinder {
  public:
    WideNameFinder();
    ~WideNameFinder() override;

    // True when a file was found; fullName then holds the name to use.
    bool resolve(const char16_t* name);

    // Like lookupNarrow, on the UTF-16 name as it stands.
    bool lookupWide(const char16_t* name);

    const char16_t* leafWideInput;  // the last component inside the name given
};
#endif

// True when a file was found; `found` then holds the name to use.
bool recoverFileName(const Char* argument, std::basic_string<Char>& found);
