/*
 * Maps a Char of either build to Unicode: kez passes units through, while kez8 reads screen bytes
 * as code page 437 and names as UTF-8.
 */
#include "platform/text/char_unicode.h"

#include "platform/text/codepages.h"

char32_t cellCharacter(Char c) {
#ifdef KEZ_NARROW
    return oemToUnicode(static_cast<uint8_t>(c), true);
#else
    return c;
#endif
}

std::u16string nameUnits(const Char* name, size_t count) {
#ifdef KEZ_NARROW
    // Bytes that are not UTF-8 become the units 0xDC00 plus the byte, which nameToBytes turns back
    // into the same bytes.
    return bytesToName(name, count);
#else
    return std::u16string(name, count);
#endif
}
