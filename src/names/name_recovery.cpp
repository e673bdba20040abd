#include "names/name_recovery.h"

bool recoverFileName(const Char* argument, std::basic_string<Char>& found) {
    (void)argument;
    found.clear();
    return false;
}
