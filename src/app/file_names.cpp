#include "app/file_names.h"

#include "app/messages.h"
#include "app/options.h"
#include "names/name_recovery.h"
#include "platform/files.h"
#include "settings/settings_block.h"

namespace {

Name fromAscii(const char* text) {
    Name name;
    for (; *text; ++text) {
        name += static_cast<Char>(*text);
    }
    return name;
}

void resolveRecovered(Name& firstName, Name& secondName, int argumentCount, Char** arguments) {
    int used = 0;
    for (int k = 1; k < argumentCount && used < 2; ++k) {
        if (isOption(arguments[k])) {
            continue;
        }
        Name found;
        if (recoverFileName(arguments[k], found)) {
            (used == 0 ? firstName : secondName) = found;
        }
        ++used;
    }
}

void completeSecondName(const NameParts& first, Name& secondName) {
    NameParts second = splitName(secondName);
    if (!second.base.empty() && second.base[0] == '*') {
        second.base = first.base;
    }
    if (second.extension.size() >= 2 && second.extension[1] == '*') {
        second.extension = first.extension;
    }
    secondName = joinName(second);
    if (canOpenAsFile(secondName.c_str())) {
        return;
    }
    // Not a file: taken for a directory that holds the first name's file. An
    // empty name stands for the current directory.
    if (!secondName.empty() && secondName.back() != '/') {
        secondName += '/';
    }
    secondName += first.base;
    secondName += first.extension;
}

}  // namespace

NameParts splitName(const Name& name) {
    NameParts parts;
    size_t slash = name.rfind('/');
    size_t leafStart = slash == Name::npos ? 0 : slash + 1;
    parts.directory = name.substr(0, leafStart);
    Name leaf = name.substr(leafStart);
    size_t dot = leaf.rfind('.');
    if (dot == Name::npos) {
        parts.base = leaf;
    } else {
        parts.base = leaf.substr(0, dot);
        parts.extension = leaf.substr(dot);
    }
    return parts;
}

Name joinName(const NameParts& parts) {
    Name name = parts.directory;
    if (!name.empty() && name.back() != '/') {
        name += '/';
    }
    name += parts.base;
    if (!parts.extension.empty() && parts.extension[0] != '.') {
        name += '.';
    }
    name += parts.extension;
    return name;
}

void resolveFileNames(Name& firstName, Name& secondName, int argumentCount, Char** arguments) {
    firstName.clear();
    secondName.clear();
    if (settings.recoverNames) {
        resolveRecovered(firstName, secondName, argumentCount, arguments);
        return;
    }
    int given = 0;
    for (int k = 1; k < argumentCount; ++k) {
        Char* argument = arguments[k];
        if (isOption(argument)) {
            continue;
        }
        size_t length = textLength(argument);
        if (length > 0 && argument[length - 1] == '"') {
            argument[length - 1] = 0;
        }
        if (given == 2) {
            printAlways("\nToo many file names (%S)\n", argument);
            firstName.clear();
            return;
        }
        (given == 0 ? firstName : secondName) = argument;
        ++given;
    }
    if (given == 0) {
        return;
    }
    NameParts first = splitName(firstName);
    if (given == 1) {
        NameParts backup = first;
        backup.extension = fromAscii(".bak");
        secondName = joinName(backup);
        return;
    }
    completeSecondName(first, secondName);
}
