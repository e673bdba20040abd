/*
 * Aligns two shown lines so that a character inserted or removed marks only itself.
 * alignShownLines and alignShownGlyphs turn each line into Elements (a folded character, its marks
 * and the screen cells it covers), and alignAndSpread passes them to alignElements. alignElements
 * marks the trailing blanks and the common start and end, pairs whole tokens of the middles by a
 * longest common subsequence, then pairs characters in the gaps between paired tokens.
 * alignAndSpread copies each element's answer onto its cells. Every call to commonSubsequence uses
 * one static table and rebuilds it before reading it.
 */
#include "screen/char_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text/codepages.h"

namespace {

// One character as shown: what it compares as, and the cells it takes.
struct Element {
    // base is the character after folding, and comparisons use it; cell is the first screen column
    // and cells how many columns it covers, 2 once a wide character's right half is joined to it.
    char32_t base;
    char32_t marks[kMostMarks];
    int cell;
    int cells;
};

// Every mark slot is compared, so Element{} zeroing the unused slots keeps equal characters equal.
bool sameElement(const Element& a, const Element& b) {
    return a.base == b.base && std::equal(a.marks, a.marks + kMostMarks, b.marks);
}

bool isBlank(const Element& e) {
    // Only the space counts as blank, for token runs and for the trailing blanks that
    // contentLength drops.
    return e.base == ' ';
}

// Letters, digits, the underscore and every character beyond ASCII make up
// words; blanks make runs of their own; any other character is a word by
// itself.
bool isWordCharacter(char32_t c) {
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// Folds only code points up to 0xFFFF, as one 16-bit unit through lowerUnit; higher code points
// compare as they are.
char32_t foldCharacter(char32_t c, bool fold) {
    return fold && c <= 0xFFFF ? lowerUnit(static_cast<char16_t>(c)) : c;
}

struct Token {
    int start;
    int end;
};

// The tokens cover [from, to) in order with no gaps: "ab  +c" gives "ab", the two spaces, "+",
// "c". An empty range gives no tokens.
std::vector<Token> tokenize(const std::vector<Element>& line, int from, int to) {
    std::vector<Token> tokens;
    int i = from;
    while (i < to) {
        int j = i + 1;
        if (isWordCharacter(line[i].base)) {
            while (j < to && isWordCharacter(line[j].base)) {
                ++j;
            }
        } else if (isBlank(line[i])) {
            while (j < to && isBlank(line[j])) {
                ++j;
            }
        }
        tokens.push_back({i, j});
        i = j;
    }
    return tokens;
}

// Longest common subsequence of a[0, n) and b[0, m) under `equal`; calls
// `pair` for each matched pair in order. False when the table would exceed
// kAlignmentCells. The table holds the lengths for every pair of suffixes,
// so the pairs come out from the front.
template <typename Equal, typename Pair>
bool commonSubsequence(int n, int m, Equal equal, Pair pair) {
    static uint16_t table[kAlignmentCells];
    // n = m = 255 needs 256 * 256 = 65536 cells and fits; n = 256, m = 255 needs 65792 and is
    // refused before the table is touched.
    if (static_cast<long>(n + 1) * (m + 1) > kAlignmentCells) {
        return false;
    }
    auto at = [m](int i, int j) { return static_cast<size_t>(i) * (m + 1) + j; };
    // Filled from the far corner: table[at(i, j)] is the common length of a[i, n) and b[j, m); row
    // n and column m are 0.
    for (int i = n; i >= 0; --i) {
        for (int j = m; j >= 0; --j) {
            if (i == n || j == m) {
                table[at(i, j)] = 0;
            } else if (equal(i, j)) {
                // uint16_t is enough: with (n + 1)(m + 1) at most 65536, the shorter side, and so
                // any length, is at most 255.
                table[at(i, j)] = static_cast<uint16_t>(table[at(i + 1, j + 1)] + 1);
            } else {
                table[at(i, j)] = std::max(table[at(i + 1, j)], table[at(i, j + 1)]);
            }
        }
    }
    int i = 0;
    int j = 0;
    // A matching pair at the front belongs to some longest subsequence and is taken; otherwise the
    // walk steps the side whose suffix keeps the longer match, a on a tie.
    while (i < n && j < m) {
        if (equal(i, j)) {
            pair(i, j);
            ++i;
            ++j;
        } else if (table[at(i + 1, j)] >= table[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

// Pairs the characters of a[aFrom, aTo) and b[bFrom, bTo).
bool alignCharacters(const std::vector<Element> (&lines)[2], int aFrom, int aTo, int bFrom, int bTo,
                     std::vector<bool> (&same)[2]) {
    // The offsets turn the subsequence's local indices into positions in the whole lines.
    return commonSubsequence(
        aTo - aFrom, bTo - bFrom,
        [&](int i, int j) { return sameElement(lines[0][aFrom + i], lines[1][bFrom + j]); },
        [&](int i, int j) {
            same[0][aFrom + i] = true;
            same[1][bFrom + j] = true;
        });
}

// An all-blank line gives 0.
int contentLength(const std::vector<Element>& line) {
    int n = static_cast<int>(line.size());
    while (n > 0 && isBlank(line[n - 1])) {
        --n;
    }
    return n;
}

// same[s][i]: element i of line s is matched. False when too long.
bool alignElements(const std::vector<Element> (&lines)[2], std::vector<bool> (&same)[2]) {
    int n[2];
    for (int s = 0; s < 2; ++s) {
        same[s].assign(lines[s].size(), false);
        n[s] = contentLength(lines[s]);
        // Marked matching so that blanks padding one line past the other's end show no difference.
        for (size_t k = static_cast<size_t>(n[s]); k < lines[s].size(); ++k) {
            same[s][k] = true;  // the blanks after the line
        }
    }
    int prefix = 0;
    // Marking the common start and end directly keeps the table small: "abcXdef" against
    // "abcYZdef" leaves only "X" and "YZ" to align. The suffix stops at n - prefix, so the two
    // never overlap.
    while (prefix < n[0] && prefix < n[1] && sameElement(lines[0][prefix], lines[1][prefix])) {
        same[0][prefix] = same[1][prefix] = true;
        ++prefix;
    }
    int suffix = 0;
    while (suffix < n[0] - prefix && suffix < n[1] - prefix &&
           sameElement(lines[0][n[0] - 1 - suffix], lines[1][n[1] - 1 - suffix])) {
        same[0][n[0] - 1 - suffix] = same[1][n[1] - 1 - suffix] = true;
        ++suffix;
    }
    int end[2] = {n[0] - suffix, n[1] - suffix};
    std::vector<Token> tokens[2] = {tokenize(lines[0], prefix, end[0]),
                                    tokenize(lines[1], prefix, end[1])};
    // Tokens match only when they have the same length and every element pairs.
    auto sameToken = [&](int i, int j) {
        const Token& a = tokens[0][i];
        const Token& b = tokens[1][j];
        if (a.end - a.start != b.end - b.start) {
            return false;
        }
        for (int k = 0; k < a.end - a.start; ++k) {
            if (!sameElement(lines[0][a.start + k], lines[1][b.start + k])) {
                return false;
            }
        }
        return true;
    };
    std::vector<std::pair<int, int>> words;
    if (!commonSubsequence(static_cast<int>(tokens[0].size()), static_cast<int>(tokens[1].size()),
                           sameToken, [&](int i, int j) { words.emplace_back(i, j); })) {
        return false;
    }
    // The characters between paired words are paired by themselves.
    int a = prefix;
    int b = prefix;
    // For each word pair: first align the characters in the gap before it, then mark the whole
    // word on both sides.
    for (const auto& [i, j] : words) {
        const Token& ta = tokens[0][i];
        const Token& tb = tokens[1][j];
        if (!alignCharacters(lines, a, ta.start, b, tb.start, same)) {
            return false;
        }
        for (int k = ta.start; k < ta.end; ++k) {
            same[0][k] = true;
        }
        for (int k = tb.start; k < tb.end; ++k) {
            same[1][k] = true;
        }
        a = ta.end;
        b = tb.end;
    }
    // The gap after the last paired word, up to the end of each middle.
    return alignCharacters(lines, a, end[0], b, end[1], same);
}

bool alignAndSpread(const std::vector<Element> (&lines)[2], int width,
                    bool out[2][kDisplayLineCapacity]) {
    std::vector<bool> same[2];
    if (!alignElements(lines, same)) {
        return false;
    }
    for (int s = 0; s < 2; ++s) {
        // Each element's answer goes onto every cell it covers; cells from width on are dropped.
        std::fill(out[s], out[s] + width, false);
        for (size_t i = 0; i < lines[s].size(); ++i) {
            const Element& e = lines[s][i];
            for (int c = 0; c < e.cells && e.cell + c < width; ++c) {
                out[s][e.cell + c] = same[s][i];
            }
        }
    }
    return true;
}

char32_t shownCharacter(Char c, bool fold) {
#ifdef KEZ_NARROW
    // The narrow build treats Char as a byte and folds it with lowerAnsiByte.
    return fold ? lowerAnsiByte(static_cast<uint8_t>(c)) : static_cast<uint8_t>(c);
#else
    return foldCharacter(c, fold);
#endif
}

}  // namespace

bool alignShownLines(const Char lines[2][kDisplayLineCapacity], int width, bool fold,
                     bool same[2][kDisplayLineCapacity]) {
    // One element per cell with no marks, so trailing spaces in the buffer become blank elements.
    std::vector<Element> elements[2];
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < width; ++k) {
            Element e{};
            e.base = shownCharacter(lines[s][k], fold);
            e.cell = k;
            e.cells = 1;
            elements[s].push_back(e);
        }
    }
    return alignAndSpread(elements, width, same);
}

bool alignShownGlyphs(const CellGlyph lines[2][kDisplayLineCapacity], int width, bool fold,
                      bool same[2][kDisplayLineCapacity]) {
    std::vector<Element> elements[2];
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < width; ++k) {
            const CellGlyph& g = lines[s][k];
            // A base-0 cell right after a wide cell joins the element before it. A wide character
            // at column 4 gives one element covering cells 4 and 5, so both halves get its answer.
            if (g.base == 0 && !elements[s].empty() && k > 0 && lines[s][k - 1].wide) {
                elements[s].back().cells += 1;  // the right half of a wide character
                continue;
            }
            Element e{};
            e.base = foldCharacter(g.base, fold);
            std::copy(g.marks, g.marks + kMostMarks, e.marks);
            e.cell = k;
            e.cells = 1;
            elements[s].push_back(e);
        }
    }
    return alignAndSpread(elements, width, same);
}
