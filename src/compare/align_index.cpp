// Making the index of an alignment: every line's hash goes into one set that
// records in which files it occurs; the marks follow from the set, and in the
// unlimited window the occurrence chains too.

#include "compare/align_index.h"

#include <cstring>

#include "compare/align.h"
#include "compare/equality.h"

namespace {

// Sides recorded in a slot of the hash set.
constexpr uint64_t kInLeft = 1;
constexpr uint64_t kInRight = 2;
constexpr uint64_t kSideBits = 3;

// Line positions and slot numbers are 32-bit; tables of billions of lines
// could not be held in memory anyway and are refused as such.
constexpr uint64_t kMostLines = 0xA0000000u;

// Open addressing with linear probing over 64-bit slots: the hash with its
// two low bits replaced by the sides it occurs in; 0 is a free slot. Two
// texts whose hashes differ only in those two bits share a slot, which can
// make a line look shared when it is not: that costs a search, never a row.
struct HashSet {
    uint64_t* slots;
    uint64_t capacity;

    uint64_t home(uint64_t key) const { return ((key >> 32) * capacity) >> 32; }

    // Records the side; returns the slot's number.
    uint64_t insert(uint64_t hash, uint64_t side) {
        uint64_t key = hash & ~kSideBits;
        uint64_t k = home(key);
        while (slots[k] != 0 && (slots[k] & ~kSideBits) != key) {
            k = k + 1 == capacity ? 0 : k + 1;
        }
        slots[k] |= key | side;
        return k;
    }
};

uint8_t sharedMark(uint64_t hash) {
    uint32_t folded = static_cast<uint32_t>(hash ^ (hash >> 32));
    return static_cast<uint8_t>(kFirstShared + folded % (256 - kFirstShared));
}

// The set is far larger than the caches: the slot of the line a few lines
// ahead is fetched while the current one is handled.
constexpr uint32_t kFetchAhead = 16;

// Enters the hashes of one file and replaces each by its slot's number. When
// the other file is in the set already, a line whose slot lacks it is marked
// `onlyMark` on the way.
void insertHashes(HashSet& set, uint64_t* hashes, uint32_t count, uint64_t side,
                  uint64_t otherSideEntered, uint8_t onlyMark, uint8_t* marks) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) {
            __builtin_prefetch(&set.slots[set.home(hashes[k + kFetchAhead] & ~kSideBits)]);
        }
        uint64_t slot = set.insert(hashes[k], side);
        hashes[k] = slot;
        if (otherSideEntered != 0 && (set.slots[slot] & otherSideEntered) == 0) {
            marks[k] = onlyMark;
        }
    }
}

// A line whose slot lacks the other side occurs nowhere in the other file.
void markOnly(const HashSet& set, const uint64_t* slotNumbers, uint32_t count, uint64_t otherSide,
              uint8_t onlyMark, uint8_t* marks) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) {
            __builtin_prefetch(&set.slots[slotNumbers[k + kFetchAhead]]);
        }
        if ((set.slots[slotNumbers[k]] & otherSide) == 0) {
            marks[k] = onlyMark;
        }
    }
}

// Numbers the slots of texts found in both files 0, 1, ... (in place of
// their contents, which are not needed any more); returns how many.
uint32_t numberClasses(HashSet& set) {
    uint32_t classes = 0;
    for (uint64_t k = 0; k < set.capacity; ++k) {
        set.slots[k] = (set.slots[k] & kSideBits) == kSideBits ? classes++ : kNone;
    }
    return classes;
}

// Classes and chains of one file; `first` ends up holding each class's first
// line, `size` its number of lines.
void chainFile(const HashSet& set, const uint64_t* slotNumbers, uint32_t count, uint32_t* classes,
               uint32_t* next, uint32_t* first, uint32_t* size, uint32_t classCount) {
    for (uint32_t c = 0; c < classCount; ++c) {
        first[c] = kNone;
        size[c] = 0;
    }
    for (uint32_t k = count; k-- > 0;) {
        uint32_t c = static_cast<uint32_t>(set.slots[slotNumbers[k]]);
        classes[k] = c;
        if (c == kNone) {
            next[k] = kNone;
        } else {
            next[k] = first[c];
            first[c] = k;
            ++size[c];
        }
    }
}

}  // namespace

AlignParameters alignParametersFor(const AlignOptions& options) {
    AlignParameters parameters;
    parameters.blockSize =
        options.matchBlockSize > 0 ? static_cast<uint32_t>(options.matchBlockSize) : 4;
    parameters.syncWindow = 200;
    if (options.wideSyncScan) {
        parameters.syncWindow = options.unlimitedSyncScan ? 0x7FFFFFFFu : 2400u;
    }
    // Hex records are paired by position, without any search.
    parameters.followOccurrences = parameters.syncWindow == 0x7FFFFFFFu &&
                                   parameters.blockSize <= kLargestStreamedBlock &&
                                   !options.hexRecords;
    return parameters;
}

Occurrences occurrencesOf(LineIndex& index) {
    uint32_t* p = index.occurrences.get();
    uint32_t l = index.leftCount;
    uint32_t r = index.rightCount;
    uint32_t* perClass = p + 2 * (l + r);
    uint32_t c = index.classCount;
    return Occurrences{p,        p + l,        p + l + r,        p + 2 * l + r,
                       perClass, perClass + c, perClass + 2 * c, perClass + 3 * c};
}

Table<AlignedRow> allocateRows(const LineRecord* left, const LineRecord* right) {
    if (left == nullptr || right == nullptr) {
        return Table<AlignedRow>();
    }
    return allocateRecords<AlignedRow>(uint64_t{countRecords(left)} + countRecords(right) + 1);
}

bool indexLines(const LineRecord* left, const LineRecord* right, const AlignOptions& options,
                AlignedRow* rows, LineIndex& index, LineHashes made) {
    index = LineIndex();
    if (left == nullptr || right == nullptr || rows == nullptr) {
        return false;
    }
    uint32_t leftCount = countRecords(left);
    uint32_t rightCount = countRecords(right);
    uint64_t total = uint64_t{leftCount} + rightCount;
    if (total > kMostLines) {
        return false;
    }
    Table<uint8_t> marks = allocateRecords<uint8_t>(total);
    if (!marks) {
        return false;
    }
    // Scratch space: one hash per line unless the split made them, then the
    // set; at most 20 bytes per line where the row table has 40. The rows
    // written later cover it, so it costs no memory of its own.
    uint64_t* scratch = reinterpret_cast<uint64_t*>(static_cast<void*>(rows));
    bool hashed = made.left != nullptr && made.right != nullptr;
    uint64_t* leftHashes = hashed ? made.left : scratch;
    uint64_t* rightHashes = hashed ? made.right : scratch + leftCount;
    uint64_t capacity = total + total / 2 + 1;
    HashSet set{hashed ? scratch : scratch + total, capacity};
    std::memset(set.slots, 0, capacity * sizeof(uint64_t));

    if (!hashed) {
        for (uint32_t k = 0; k < leftCount; ++k) {
            leftHashes[k] = lineHash(options.lineTest, left[k]);
        }
        for (uint32_t k = 0; k < rightCount; ++k) {
            rightHashes[k] = lineHash(options.lineTest, right[k]);
        }
    }
    for (uint32_t k = 0; k < leftCount; ++k) {
        marks[k] = sharedMark(leftHashes[k]);
    }
    for (uint32_t k = 0; k < rightCount; ++k) {
        marks[leftCount + k] = sharedMark(rightHashes[k]);
    }
    // The left file first; the right file's lines then learn at once whether
    // the left one has them, the left file's lines afterwards.
    insertHashes(set, leftHashes, leftCount, kInLeft, 0, kOnlyLeft, marks.get());
    insertHashes(set, rightHashes, rightCount, kInRight, kInLeft, kOnlyRight,
                 marks.get() + leftCount);
    markOnly(set, leftHashes, leftCount, kInRight, kOnlyLeft, marks.get());

    index.leftCount = leftCount;
    index.rightCount = rightCount;
    if (alignParametersFor(options).followOccurrences) {
        uint32_t classCount = numberClasses(set);
        index.occurrences = allocateRecords<uint32_t>(2 * total + 4 * uint64_t{classCount});
        if (!index.occurrences) {
            index = LineIndex();
            return false;
        }
        index.classCount = classCount;
        Occurrences o = occurrencesOf(index);
        chainFile(set, leftHashes, leftCount, o.leftClass, o.leftNext, o.leftFirst, o.leftClassSize,
                  classCount);
        chainFile(set, rightHashes, rightCount, o.rightClass, o.rightNext, o.rightFirst,
                  o.rightClassSize, classCount);
    }
    index.marks = std::move(marks);
    return true;
}
