// Making the index of an alignment from a 32-bit key per line (the top of its
// hash): the marks follow from the keys and from which keys each file has,
// found with a bitmap per file; in the unlimited window the keys go into one
// set instead, which also numbers the classes for the occurrence chains.

#include "compare/align_index.h"

#include <cstring>

#include "compare/align.h"
#include "compare/equality.h"
#include "platform/system/threads.h"

namespace {

// Sides recorded in a slot of the hash set.
constexpr uint64_t kInLeft = 1;
constexpr uint64_t kInRight = 2;
constexpr uint64_t kSideBits = 3;

// Line positions and slot numbers are 32-bit: 1.5 slots per line stay below
// kNone. Tables of billions of lines could not be held in memory anyway and
// are refused as such.
constexpr uint64_t kMostLines = 0xA0000000u;

uint8_t sharedMark(uint32_t key) {
    return static_cast<uint8_t>(kFirstShared + key % (256 - kFirstShared));
}

// The index's scratch space is far larger than the caches: the slot or bit of
// the line a few lines ahead is fetched while the current one is handled.
constexpr uint32_t kFetchAhead = 16;

// The bitmap passes do little per line, so their fetches must be issued
// further ahead to cover the memory's latency: at 10,000,000 lines 128 lines
// ahead took half the time of 16.
constexpr uint32_t kBitmapFetchAhead = 128;

// --- Presence bitmaps (windows of 200 and 2400 lines) ----------------------
//
// The searches need only to know which lines cannot occur in the other file
// at all. A bit per key position and file says "some line of this file may
// have a key here": a line whose position is clear in the other file's
// bitmap occurs nowhere in it. Two keys may share a position, which can make
// a line look shared when it is not; that costs a search, never a row.
struct Presence {
    uint64_t* left;
    uint64_t* right;
    unsigned shift;  // a key's position is key >> shift

    uint64_t position(uint32_t key) const { return key >> shift; }
    static void set(uint64_t* map, uint64_t at) { map[at >> 6] |= uint64_t{1} << (at & 63); }
    static bool has(const uint64_t* map, uint64_t at) {
        return (map[at >> 6] >> (at & 63) & 1) != 0;
    }
};

// Bits of each bitmap: a power of two of at least 8 per line of the larger
// file (so that few unshared lines look shared), at least 64, at most 2^32.
unsigned presenceBitsLog(uint32_t leftCount, uint32_t rightCount) {
    uint64_t lines = leftCount > rightCount ? leftCount : rightCount;
    unsigned log = 6;
    while (log < 32 && (uint64_t{1} << log) < 8 * lines) {
        ++log;
    }
    return log;
}

// Enters the keys of one file in its bitmap.
void enterKeys(const Presence& presence, const uint32_t* keys, uint32_t count, uint64_t* own) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kBitmapFetchAhead < count) {
            __builtin_prefetch(&own[presence.position(keys[k + kBitmapFetchAhead]) >> 6]);
        }
        Presence::set(own, presence.position(keys[k]));
    }
}

// Marks every line of one file: `onlyMark` where the other file's bitmap
// lacks its position, else its shared mark.
void markByOther(const Presence& presence, const uint32_t* keys, uint32_t count,
                 const uint64_t* other, uint8_t onlyMark, uint8_t* marks) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kBitmapFetchAhead < count) {
            __builtin_prefetch(&other[presence.position(keys[k + kBitmapFetchAhead]) >> 6]);
        }
        uint32_t key = keys[k];
        marks[k] = Presence::has(other, presence.position(key)) ? sharedMark(key) : onlyMark;
    }
}

// --- Hash set of the keys (the unlimited window) ---------------------------
//
// Open addressing with linear probing over 64-bit slots: the key shifted up
// past the two bits of the sides it occurs in; 0 is a free slot. Different
// texts with equal keys share a class, which costs a search, never a row.
struct HashSet {
    uint64_t* slots;
    uint64_t capacity;

    uint64_t home(uint32_t key) const { return (uint64_t{key} * capacity) >> 32; }

    // Records the side; returns the slot's number.
    uint32_t insert(uint32_t key, uint64_t side) {
        uint64_t k = home(key);
        while (slots[k] != 0 && (slots[k] >> 2) != key) {
            k = k + 1 == capacity ? 0 : k + 1;
        }
        slots[k] |= uint64_t{key} << 2 | side;
        return static_cast<uint32_t>(k);
    }
};

// Enters the keys of one file and replaces each by its slot's number, the
// numbering of the lines by their keys that the occurrence chains start
// from. When the other file is in the set already, a line whose slot lacks
// it is marked `onlyMark` on the way; the others get their shared mark.
void insertKeys(HashSet& set, uint32_t* keys, uint32_t count, uint64_t side,
                uint64_t otherSideEntered, uint8_t onlyMark, uint8_t* marks) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) {
            __builtin_prefetch(&set.slots[set.home(keys[k + kFetchAhead])]);
        }
        uint32_t key = keys[k];
        uint32_t slot = set.insert(key, side);
        keys[k] = slot;
        bool only = otherSideEntered != 0 && (set.slots[slot] & otherSideEntered) == 0;
        marks[k] = only ? onlyMark : sharedMark(key);
    }
}

// A line whose slot lacks the other side occurs nowhere in the other file.
void markOnly(const HashSet& set, const uint32_t* slotNumbers, uint32_t count, uint64_t otherSide,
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
void chainFile(const HashSet& set, const uint32_t* slotNumbers, uint32_t count, uint32_t* classes,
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

// The two line tables and their counts, left then right.
struct SidesOfIndex {
    const Lines* lines[2];
    uint32_t count[2];
};

// The marks by the presence bitmaps; `scratch` holds the two bitmaps and
// then, unless the split made them, the keys: at most 8 bytes per line and 16
// bytes more. Each file's thread fills its own bitmap, then, when both are
// complete, marks its own lines by the other's.
void markByPresence(const SidesOfIndex& sides, const LineTestOptions& lineTest, LineKeys made,
                    uint64_t* scratch, uint8_t* marks) {
    unsigned log = presenceBitsLog(sides.count[0], sides.count[1]);
    uint64_t words = (uint64_t{1} << log) / 64;
    Presence presence{scratch, scratch + words, 32 - log};
    uint64_t* bitmaps[2] = {presence.left, presence.right};
    uint32_t* keyScratch = reinterpret_cast<uint32_t*>(scratch + 2 * words);
    uint32_t* madeKeys[2] = {made.left, made.right};
    if (made.left == nullptr || made.right == nullptr) {
        madeKeys[0] = madeKeys[1] = nullptr;
    }
    uint32_t* keys[2] = {nullptr, nullptr};
    auto enter = [&](int side) {
        std::memset(bitmaps[side], 0, words * sizeof(uint64_t));
        keys[side] = keysOf(*sides.lines[side], lineTest, madeKeys[side],
                            keyScratch + (side == 0 ? 0 : sides.count[0]));
        enterKeys(presence, keys[side], sides.count[side], bitmaps[side]);
    };
    bool concurrently = uint64_t{sides.count[0]} + sides.count[1] >= kLinesWorthAThread;
    forBothFiles(enter, concurrently);
    auto mark = [&](int side) {
        markByOther(presence, keys[side], sides.count[side], bitmaps[1 - side],
                    side == 0 ? kOnlyLeft : kOnlyRight, marks + (side == 0 ? 0 : sides.count[0]));
    };
    forBothFiles(mark, concurrently);
}

// The marks and the occurrences by the hash set; `scratch` holds the set and
// then, unless the split made them, the keys: 16 bytes per line and 8 more.
bool markAndChain(const SidesOfIndex& sides, const LineTestOptions& lineTest, LineKeys made,
                  uint64_t* scratch, uint8_t* marks, LineIndex& index) {
    uint32_t leftCount = sides.count[0];
    uint32_t rightCount = sides.count[1];
    uint64_t total = uint64_t{leftCount} + rightCount;
    uint64_t capacity = total + total / 2 + 1;
    HashSet set{scratch, capacity};
    std::memset(set.slots, 0, capacity * sizeof(uint64_t));
    uint32_t* keyScratch = reinterpret_cast<uint32_t*>(scratch + capacity);
    bool madeBoth = made.left != nullptr && made.right != nullptr;
    // Each file's keys on its own thread; the set takes them on one.
    uint32_t* keys[2] = {nullptr, nullptr};
    uint32_t* madeKeys[2] = {madeBoth ? made.left : nullptr, madeBoth ? made.right : nullptr};
    auto makeKeys = [&](int side) {
        keys[side] = keysOf(*sides.lines[side], lineTest, madeKeys[side],
                            keyScratch + (side == 0 ? 0 : leftCount));
    };
    forBothFiles(makeKeys, !madeBoth && total >= kLinesWorthAThread);
    uint32_t* left = keys[0];
    uint32_t* right = keys[1];
    insertKeys(set, left, leftCount, kInLeft, 0, kOnlyLeft, marks);
    insertKeys(set, right, rightCount, kInRight, kInLeft, kOnlyRight, marks + leftCount);
    markOnly(set, left, leftCount, kInRight, kOnlyLeft, marks);

    uint32_t classCount = numberClasses(set);
    index.occurrences = allocateRecords<uint32_t>(2 * total + 4 * uint64_t{classCount});
    if (!index.occurrences) {
        return false;
    }
    index.classCount = classCount;
    Occurrences o = occurrencesOf(index);
    chainFile(set, left, leftCount, o.leftClass, o.leftNext, o.leftFirst, o.leftClassSize,
              classCount);
    chainFile(set, right, rightCount, o.rightClass, o.rightNext, o.rightFirst, o.rightClassSize,
              classCount);
    return true;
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

namespace {

// The words of scratch space the index needs: the hash set (or the two
// presence bitmaps) and then, unless the split made them, the keys of both
// files.
uint64_t scratchWords(uint32_t leftCount, uint32_t rightCount, bool follow) {
    uint64_t total = uint64_t{leftCount} + rightCount;
    uint64_t keys = total / 2 + 1;
    if (follow) {
        return total + total / 2 + 1 + keys;
    }
    unsigned log = presenceBitsLog(leftCount, rightCount);
    return 2 * ((uint64_t{1} << log) / 64) + keys;
}

}  // namespace

bool indexLines(const Lines& left, const Lines& right, const AlignOptions& options,
                LineIndex& index, LineKeys made) {
    index = LineIndex();
    uint32_t leftCount = left.count();
    uint32_t rightCount = right.count();
    uint64_t total = uint64_t{leftCount} + rightCount;
    if (total > kMostLines) {
        return false;
    }
    bool follow = alignParametersFor(options).followOccurrences;
    Table<uint8_t> marks = allocateRecords<uint8_t>(total);
    Table<uint64_t> scratch =
        allocateRecords<uint64_t>(scratchWords(leftCount, rightCount, follow));
    if (!marks || !scratch) {
        return false;
    }
    index.leftCount = leftCount;
    index.rightCount = rightCount;
    SidesOfIndex sides{{&left, &right}, {leftCount, rightCount}};
    if (!follow) {
        markByPresence(sides, options.lineTest, made, scratch.get(), marks.get());
    } else if (!markAndChain(sides, options.lineTest, made, scratch.get(), marks.get(), index)) {
        index = LineIndex();
        return false;
    }
    index.marks = std::move(marks);
    return true;
}

uint32_t* keysOf(const Lines& lines, const LineTestOptions& lineTest, uint32_t* made,
                 uint32_t* scratch) {
    if (made != nullptr) {
        return made;
    }
    uint32_t count = lines.count();
    for (uint32_t k = 0; k < count; ++k) {
        scratch[k] = lineKey(lineTest, lines[k]);
    }
    return scratch;
}
