// The texts of the built-in help. Every page is one string without line
// breaks; every 80 characters make one screen row, so each row below is
// exactly 80 characters long (the first page's last row 79). The texts are
// 8-bit in both builds.
#include "screen/help.h"
#include "screen/product.h"

namespace {

// The first page of the main help around its row of the keys that leave,
// which differs for a pair opened from the list of two trees.
#define KEZ_MAIN_PAGE0_HEAD                                                            \
    "                           " KEZ_PRODUCT_TITLE                                    \
    "                            "                                                     \
    "                           =========================                            " \
    "                                                                                " \
    "  KEY            DESCRIPTION                                                    "
// These are the rows after the one that names the leaving keys, shared by both first pages. Its
// last row says that PAGEDOWN, ENTER or F1 pages on and ESC leaves, which showHelp handles, along
// with Space, Right and Down, which page on as well. Adjacent literals join into one string, so a
// row one character short or long shifts every later row of the page sideways on the screen.
#define KEZ_MAIN_PAGE0_TAIL                                                              \
    "  ARROWS         scroll; PGUP PGDN HOME END too (see \"Interactive usage\")       " \
    "  SPACE  +       go to the next block of differences                            "   \
    "  -              go to the previous block of differences                        "   \
    "  C              case sensitive or case insensitive compare                     "   \
    "  D              highlight the differing characters of differing lines          "   \
    "  E              leave out empty lines (lines of only blanks and tabs)          "   \
    "  H              hex mode: compare and show the files as bytes                  "   \
    "  L              line numbers on or off (no effect in hex mode)                 "   \
    "  O              character set of non-UTF-8 text: OEM (437) or ANSI (1252)      "   \
    "  P              persistent mode: the settings are kept for the next run        "   \
    "  S              panes one above the other or side by side                      "   \
    "  T              tall display: 25 rows or the taller size                       "   \
    "  W              compress white space: a run of blanks and tabs counts as one   "   \
    "  1..9           tab width (default 4)                                          "   \
    "  Alt-F10        colour setup (it has its own help on F1)                       "   \
    "                                                                                "   \
    "  PAGEDOWN, ENTER or F1 shows the next page of this help; ESC leaves the help. "

// clang-format off
const char kMainPage0[] =
    KEZ_MAIN_PAGE0_HEAD
    "  ESC ENTER Q    leave kez (exit code 1; identical files end at once with 0)    "
    KEZ_MAIN_PAGE0_TAIL;

// This first page is for a pair opened from the list of two trees and is used by
// pairFromListHelpPages. It differs from kMainPage0 only in the row between head and tail, so that
// row must also be exactly 80 characters, or the tail would start off a row boundary. The head's
// first row is built from KEZ_PRODUCT_TITLE and the blanks around it, so that title's length
// counts toward that row's 80.
const char kListPairPage0[] =
    KEZ_MAIN_PAGE0_HEAD
    "  ESC ENTER Q    back to the list of the two directories                        "
    KEZ_MAIN_PAGE0_TAIL;
// clang-format on

#undef KEZ_MAIN_PAGE0_HEAD
#undef KEZ_MAIN_PAGE0_TAIL

// Covers the command-line names: where options may stand, what file1 and file2 may be, and how a
// second name that is omitted, a directory or a pattern with an asterisk becomes a file name. Each
// escaped quote is two source characters but one shown character, so when keeping a row at 80,
// count what the screen shows, not the source.
const char kMainPage1[] =
    "                   Specifying file names on the command line                    "
    "                                                                                "
    "  kez [options] file1 [file2]      options start with \"-\" and may stand anywhere"
    "                                                                                "
    "  file1  Any file name, with or without a path (\"/\" separates directories).     "
    "         Put a name that contains blanks in double quotes: \"my notes.txt\".      "
    "         kez expands no wild cards: file1 names exactly one file.               "
    "  file2  A file name, a directory, or nothing:                                  "
    "         - omitted: file1 with its extension changed to .bak (a.txt -> a.bak)   "
    "         - a directory: file1's name and extension, without its path, are       "
    "           appended; any file2 that is not an existing file counts as directory "
    "         - \"*\" in place of the name or the extension of file2 takes that part   "
    "           from file1; quote it (\"*.old\") so that the shell passes it on        "
    "         - the question mark is not supported as a wild card                    "
    "  A name that starts with \"/\" is a file name; one that starts with \"-\" is       "
    "  taken for an option, so write such a file as ./-name.                         ";

// Holds a table of command lines and the two files each compares. Its three columns line up only
// because every row is exactly 80 shown characters. The quoted patterns carry escaped quote marks,
// so their source rows look one character wider per quote than the rows around them.
const char kMainPage2[] =
    "                   Command line examples                                        "
    "                                                                                "
    "  This command line                 compares file      to file                  "
    "  kez notes.txt                     notes.txt          notes.bak                "
    "  kez notes.txt draft.txt           notes.txt          draft.txt                "
    "  kez notes.txt /backup             notes.txt          /backup/notes.txt        "
    "  kez notes.txt \"*.old\"             notes.txt          notes.old                "
    "  kez notes.txt \"old.*\"             notes.txt          old.txt                  "
    "  kez src/main.c \"../v1/*.*\"        src/main.c         ../v1/main.c             "
    "  (/backup is a directory; the other second files exist.)                       ";

// This is the first of four pages on interactive use: the screen's layout, where the colours come
// from, and the scrolling and difference keys. Its 20 rows fill screen rows 1 to 20, and on a
// 25-row screen the separator and key line take rows 23 and 24, leaving two blank rows. The
// right-aligned last row says the text goes on, and mainHelpPages does list kMainPage4 next.
const char kMainPage3[] =
    "                   Interactive usage                                            "
    "                                                                                "
    "  kez shows file1 in the upper pane and file2 in the lower one, each with its   "
    "  name on the top border. The three rows below the panes are the menu; its      "
    "  middle row shows the first letter of every option that is on in the colour    "
    "  of differing lines. The colours come from kez.ini (beside the kez program,    "
    "  or in ~/.config/kez), else from crv.ini of the file manager Corvi there,      "
    "  else from built-in defaults; the colour setup (Alt-F10) changes them.         "
    "  Files with identical bytes are not shown: kez says that they are identical,   "
    "  waits for one key and ends with exit code 0.                                  "
    "                                                                                "
    "  UP  DOWN       scroll both files by one row                                   "
    "  PGUP  PGDN     scroll by one page; one row of the last page stays in view     "
    "  END            go to the end                                                  "
    "  HOME           go back to the start of the lines when the view is scrolled    "
    "                 to the right; otherwise go to the first row                    "
    "  LEFT  RIGHT    scroll sideways by one column; with CTRL by 20 columns         "
    "  +  -           go to the next or previous block of differences, or to the     "
    "                 end or the start when there is none; SPACE works like +        "
    "                                                      (continued on next page)  ";

// The second interactive page gives the keys c, d, e and h, one paragraph each, set apart by blank
// rows. The hex row sizes it names depend on the pane width, as hexRecordLengthFor works them out:
// with 8 offset digits, an 80-column pane gives 16-byte rows. Its 20 rows end at screen row 20.
const char kMainPage4[] =
    "                   Interactive usage II                                         "
    "                                                                                "
    "  c  Case sensitivity. Case-sensitive is the default; c makes upper and lower   "
    "     case letters equal. Accented letters and the German umlauts are matched    "
    "     as well (in kez8 in text of the Windows-1252 character set).               "
    "                                                                                "
    "  d  Highlights the differing characters of differing lines: matching ones in   "
    "     one colour, differing ones in another. This can slow the display down,     "
    "     and on lines that are totally different the marks look random.             "
    "                                                                                "
    "  e  Suppresses empty lines: lines that hold nothing but blanks and tabs are    "
    "     left out of the compare and the display. The other lines keep their        "
    "     line numbers. Hex mode shows every byte.                                   "
    "                                                                                "
    "  h  Hex mode, for compare and display: the files are cut into rows of bytes,   "
    "     shown in hexadecimal and as characters. A row holds 8, 12, 16, 24, 32,     "
    "     40 ... bytes depending on the width of the panes; the offsets on the       "
    "     left are hexadecimal. In hex mode the files always count as different.     "
    "                                                                                "
    "                                                      (continued on next page)  ";

// The third interactive page gives the keys l, o, s, t and w. Its 21 rows fill screen rows 1 to
// 21, still above the separator of a 25-row screen.
const char kMainPage5[] =
    "                   Interactive usage III                                        "
    "                                                                                "
    "  l  Line numbers on and off (n does the same). In hex mode l does nothing:     "
    "     the offsets cannot be turned off.                                          "
    "                                                                                "
    "  o  Character set of text that is not UTF-8: OEM (code page 437, the default)  "
    "     or ANSI (Windows-1252). UTF-8 and UTF-16 files read the same under both;   "
    "     kez reads the other files again and compares anew.                         "
    "                                                                                "
    "  s  Splitting: the panes one above the other (the default) or side by side.    "
    "     Side by side each pane is half as wide.                                    "
    "                                                                                "
    "  t  Tall display: switches between 25 rows and the height the terminal had     "
    "     when kez started (50 rows when that was 25). A screen taller than the      "
    "     terminal shows only its top part. At exit the terminal is left as it       "
    "     was found.                                                                 "
    "                                                                                "
    "  w  White space compression, for compare and display: a run of blanks and      "
    "     tabs counts as one blank and is shown as one.                              "
    "                                                                                "
    "                                                      (continued on next page)  ";

// The last interactive page gives the remaining keys and what the left end of the menu's middle
// row shows. drawStatusToggles writes P, S, the block size 1 to 9 and X into cells 1, 3, 4 and 8
// of that row. With 22 rows this page fills screen rows 1 to 22, and on a 25-row screen the
// separator takes row 23, so one more row would be covered by it.
const char kMainPage6[] =
    "                   Interactive usage IV                                         "
    "                                                                                "
    "  1..9          tab width on the screen (default 4); the compare ignores it     "
    "  m             menu on and off; without it the panes take its three rows       "
    "  p             persistent mode: at exit all settings are saved in kez.ini      "
    "                (see FILES in \"man kez\"), and the next run starts with them     "
    "  x             alignment: accurate (as few lines unmatched as can be; the      "
    "                default) or windowed (looks ahead for where files agree)        "
    "  Alt-1..Alt-9  windowed: how many lines it matches as one block when it looks  "
    "                for the place where the files agree again (default 4)           "
    "  Alt-s         windowed: look 200 or 2400 lines ahead for that place           "
    "  Alt-F7        the largest size (the size of the terminal) and back            "
    "  Alt-F8        width: 80, 100, 120 ... columns, up to the terminal's width     "
    "  Alt-F9        height: 25, 50, 60, 70 ... rows, up to the terminal's height    "
    "                F7, F8 and F9 work as well. When the terminal changes its       "
    "                size, kez lays the screen out again for the new size.           "
    "  Alt-F10       colour setup, with its own help pages on F1                     "
    "  ESC ENTER q   leave kez                                                       "
    "                                                                                "
    "  The left end of the menu's middle row shows P in persistent mode, S for the   "
    "  2400-line sync scan, the block size when Alt-1..Alt-9 set one and X for the   "
    "  accurate alignment, which looks at the whole files and ignores both.          ";

// The keys and long options that the pages above do not name (their text
// stays as it is); paging on from the last of them reaches it.
const char kMainPage7[] =
    "                   More keys and the long options                               "
    "                                                                                "
    "  /  ?          search forward or backward: type the text and press ENTER;      "
    "                ENTER alone repeats the last search, ESC cancels, BACKSPACE     "
    "                and CTRL-U take back typed text. Case is ignored under c.       "
    "  F3  Shift-F3  repeat the last search forward or backward                      "
    "  g  :          go to a line: 120 for line 120 of file1, 120r of file2; in      "
    "                hex mode a hexadecimal offset (0x may stand before it)          "
    "  j  k          scroll both files one row down or up, like DOWN and UP          "
    "  a             differing characters (d) aligned word by word, A in the menu,   "
    "                or compared position by position                                "
    "  HOME          in this help: back to its first page                            "
    "  --context[=N]  --wrap      only the changes (key f); long lines wrapped (r)   "
    "  kez --help lists the one-letter options; beside them kez takes:               "
    "  -                          standard input as one of the two files             "
    "  --                         ends the options: later names may start with -     "
    "  --label=TEXT               TEXT in place of file1's name (twice: file2's)     "
    "  --align=accurate|windowed  the alignment method, as the key x                 "
    "  --highlight=aligned|positional|none                                           "
    "                             differing characters aligned, by position or not   "
    "                             shown, as the keys d and a                         "
    "  --help  --version          the usage text or the version, then exit           ";

// Reviewing a change: the view of only the changes and what leads to them.
const char kMainPage8[] =
    "                   Reviewing a change                                           "
    "                                                                                "
    "  SPACE + -     go to the next or previous difference, shown from its first     "
    "                row with up to three rows of context above it                   "
    "  f             only the changes with context: each stretch of identical lines  "
    "                longer than twice the context shows as one fold row, in the     "
    "                frame's colours, that says how many lines it hides; F in the    "
    "                menu. Scrolling, END, search and go-to work on what is shown;   "
    "                when a search or go-to lands in a fold, it opens around the row."
    "                In hex mode identical records fold the same way.                "
    "  r             wrap long lines onto the screen rows below, R in the menu; the  "
    "                rows of a line go on with a mark in place of its number, and    "
    "                both files of a row take as many rows. Without it, search,      "
    "                SPACE, + and - scroll sideways to the match or the first        "
    "                differing character when it lies out of view.                   ";

// The first colour-setup page tells where the colours are kept, what the sample files show, and
// the letter keys that step each item's foreground and background. The row saying the colours are
// kept in the file is followed by a blank row. showHelp writes a HelpName name over a row of a
// page, from column 4 on, after drawing that page.
const char kColourPage0[] =
    "                   Colour Setup                                                 "
    "                                                                                "
    "  The colour setup changes the colours of the comparison screen. This run       "
    "  keeps them in the file                                                        "
    "                                                                                "
    "  (see FILES in \"man kez\" for where kez.ini is found).                          "
    "  The two sample files show every colour. In real use the colour of differing   "
    "  characters shows only while \"Diff chars\" is on (key d).                       "
    "                                                                                "
    "  Upper-case letters change the foreground colour of an item, lower-case        "
    "  letters its background colour; each press steps to the next of 16 colours.    "
    "                                                                                "
    "  F f   frame, titles, menu and help                                            "
    "  I i   identical lines, the keys in the menu, and the help text                "
    "  L l   line numbers                                                            "
    "  M m   matching characters in differing lines                                  "
    "  D d   differing characters in differing lines, and the whole differing        "
    "        line while \"Diff chars\" is off                                          "
    "  R r   restore the built-in default colour scheme                              "
    "                                                      (continued on next page)  ";

// The second colour-setup page covers k, ESC and ENTER and how to return to the colours of the
// file manager's file. It ends with a blank row rather than a continuation row, being the last
// entry of colourHelpPages.
const char kColourPage1[] =
    "                   Colour Setup II                                              "
    "                                                                                "
    "  k      (lower case only) delete kez.ini when the setup is left with ESC, and  "
    "         undo the changes made so far. From the next run on, kez takes its      "
    "         colours from crv.ini of the file manager Corvi when that file lies     "
    "         beside the kez program or in ~/.config/kez, else from its defaults.    "
    "  ESC    leave and discard all changes, except the deletion asked for with k    "
    "  ENTER  leave and write the colours shown to kez.ini, whatever their source;   "
    "         the other settings it holds stay, and a k before is forgotten          "
    "                                                                                "
    "  To keep using the colours of Corvi, delete kez.ini with k, then leave with    "
    "  ESC, not ENTER. kez.ini also holds the settings of persistent mode: in that   "
    "  mode kez writes the file again at exit when a setting was changed.            "
    "                                                                                ";

}  // namespace

// Lists the main help in showing order, ended by the null entry that pageCount stops at.
// kMainPage8 comes before kMainPage7, so the header, which shows the zero-based index, labels
// kMainPage8 as Page 7 and kMainPage7 as Page 8. Putting a page in here renumbers every page after
// it.
const char* const mainHelpPages[] = {kMainPage0, kMainPage1, kMainPage2, kMainPage3, kMainPage4,
                                     kMainPage5, kMainPage6, kMainPage8, kMainPage7, nullptr};
// Keeps the same pages and order as mainHelpPages apart from the first, so both lists give the
// same page numbers in the header.
const char* const pairFromListHelpPages[] = {kListPairPage0, kMainPage1, kMainPage2, kMainPage3,
                                             kMainPage4,     kMainPage5, kMainPage6, kMainPage8,
                                             kMainPage7,     nullptr};
// The colour-setup help has two pages, shown as Page 0 and Page 1, and paging forward stops at the
// second.
const char* const colourHelpPages[] = {kColourPage0, kColourPage1, nullptr};
