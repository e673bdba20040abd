/*
 * Builds message text with a small printf-like formatter and sends it to standard output or
 * standard error. Every printer formats through formatList; printMessage and printFileError stay
 * silent when recoverNames is set, while printAlways writes regardless and reports whether the
 * write succeeded.
 */
#include "app/messages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/files.h"
#include "platform/system/system.h"

namespace {

std::string formatList(const char* format, va_list args) {
    std::string out;
    for (const char* p = format; *p; ++p) {
        // A '%' at the very end of the format has no conversion letter after it, so it is copied
        // as a plain character.
        if (*p != '%' || p[1] == 0) {
            out += *p;
            continue;
        }
        ++p;
        if (*p == 'S') {
            // Names, labels and options come from outside.
            out += shownName(va_arg(args, const Char*));
        } else if (*p == 's') {
            out += va_arg(args, const char*);
        } else if (*p == 'i') {
            out += std::to_string(va_arg(args, int));
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

std::string formatMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatList(format, args);
    va_end(args);
    return text;
}

void printMessage(const SettingsBlock& settings, const char* format, ...) {
    if (settings.recoverNames) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = formatList(format, args);
    va_end(args);
    writeStandardOutput(text.data(), text.size());
}

bool printAlways(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatList(format, args);
    va_end(args);
    return writeStandardOutput(text.data(), text.size());
}

const char* programName() {
    return kWideBuild ? "kez" : "kez8";
}

void printFileError(const SettingsBlock& settings, const Char* name, int error) {
    if (settings.recoverNames) {
        return;
    }
    std::string text =
        formatMessage("%s: %S: %s\n", programName(), name, systemErrorText(error).c_str());
    writeStandardError(text.data(), text.size());
}
