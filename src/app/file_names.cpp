#include "app/file_names.h"

#include "app/messages.h"
#include "app/options.h"
#include "names/name_recovery.h"
#include "platform/system/files.h"
#include "platform/system/tree.h"

namespace {

Name fromAscii(const char* text) {
    Name name;
    for (; *text; ++text) {
        name += static_cast<Char>(*text);
    }
    return name;
}

void resolveRecovered(Name& firstName, Name& secondName, const std::vector<Char*>& names) {
    int used = 0;
    for (size_t k = 0; k < names.size() && used < 2; ++k) {
        // Standard input is no name to look up.
        Name found;
        if (isStandardInputName(names[k])) {
            found = names[k];
        }
        if (!found.empty() || recoverFileName(names[k], found)) {
            (used == 0 ? firstName : secondName) = found;
        }
        ++used;
    }
}

void completeSecondName(const NameParts& first, Name& secondName) {
    // Standard input is taken as it stands.
    if (isStandardInputName(secondName.c_str())) {
        return;
    }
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

void resolveFileNames(Name& firstName, Name& secondName, int argumentCount, Char** arguments,
                      bool recoverNames) {
    firstName.clear();
    secondName.clear();
    std::vector<Char*> names = nameArguments(argumentCount, arguments);
    if (recoverNames) {
        resolveRecovered(firstName, secondName, names);
        return;
    }
    int given = 0;
    for (Char* argument : names) {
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
    // Standard input is one of two files, never both and never alone: it
    // has no .bak file and no name to look for in a directory.
    bool firstIsInput = isStandardInputName(firstName.c_str());
    if ((firstIsInput && given == 1) || (firstIsInput && isStandardInputName(secondName.c_str()))) {
        printAlways("\nStandard input (-) can be one of two files only\n");
        firstName.clear();
        return;
    }
    if (firstIsInput) {
        return;
    }
    // Two directories are compared as trees; a directory first and a file
    // second compare the file of that name in the directory with the file.
    if (given == 2 && isDirectory(firstName.c_str())) {
        if (isDirectory(secondName.c_str()) || isStandardInputName(secondName.c_str())) {
            return;
        }
        NameParts second = splitName(secondName);
        NameParts inDirectory{firstName, second.base, second.extension};
        firstName = joinName(inDirectory);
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
