// The help of the list of two trees' files, in the form of the main help:
// every 80 characters make one screen row.
#include "screen/file_list.h"
#include "screen/product.h"

namespace {

// Adjacent literals join into one string without separators, so only each literal's length places
// its row. A literal that is not 80 characters long shifts every row after it. The page has 22
// rows.
const char kListPage0[] =
    "                   Two directories: the list of their files                     "
    "                                                                                "
    "  kez DIR1 DIR2 lists every file under either directory, by its path below it,  "
    "  with what comparing the two files of that path came to:                       "
    "    identical  the same bytes     similar   equal under the options (C, W, E)   "
    "    different  not similar        only left, only right   on one side only      "
    "    kinds      a file on one side, a directory or a link on the other           "
    "    special    FIFOs, devices or sockets: listed, never opened                  "
    "    unreadable with the reason    ...  still to compare (the status row counts) "
    "  KEY            DESCRIPTION                                                    "
    "  ARROWS J K     move; PGUP PGDN HOME END too                                   "
    "  SPACE  +       go to the next file that is not identical                      "
    "  -              go to the previous file that is not identical                  "
    "  I              show or hide the identical files (hidden at the start)         "
    "  /  F3          find a path holding a text; F3 finds the next one              "
    "  ENTER          compare the pair: every key of kez works there, and ESC or     "
    "                 ENTER comes back to this list; options changed there are kept  "
    "  ESC Q          leave kez (exit code 0 nothing differs, 1 something does,      "
    "                 2 something could not be read)                                 "
    "  Links to directories are listed with where they lead, never entered.          "
    "                                                                                "
    "  ESC leaves the help.                                                          ";

}  // namespace

// The nullptr ends the list of pages, so a further page goes before it.
const char* const listHelpPages[] = {kListPage0, nullptr};
