// The key sequences of real terminals, typed into a pseudo-terminal that a
// terminal console reads, turned into the program's key codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/terminal_console.h"
#include "support/pseudo_terminal.h"

namespace {

class TerminalKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        alarm(60);  // a decoder that waits for ever fails instead of hanging
        TerminalOptions options;
        options.terminalType = "xterm-256color";
        options.handleSignals = false;
        terminal = openTerminalConsoleOn(pty.slave(), options);
        ASSERT_NE(terminal, nullptr);
        setConsole(terminal.get());
    }
    void TearDown() override {
        setConsole(nullptr);
        terminal.reset();
        alarm(0);
    }

    PseudoTerminal pty{80, 24};
    std::unique_ptr<TerminalConsole> terminal;
};

struct KeyCase {
    const char* name;
    const char* bytes;
    int code;
};

void expectCodes(PseudoTerminal& pty, const KeyCase* cases, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        pty.type(cases[k].bytes);
        EXPECT_EQ(readKey(), cases[k].code) << cases[k].name;
    }
}

TEST_F(TerminalKeysTest, PlainKeys) {
    const KeyCase cases[] = {
        {"Enter", "\r", 13},
        {"space", " ", 32},
        {"plus", "+", 43},
        {"minus", "-", 45},
        {"1", "1", 49},
        {"9", "9", 57},
        {"a", "a", 97},
        {"z", "z", 122},
        {"A", "A", 65},
        {"Z", "Z", 90},
        {"Tab", "\t", 9},
        {"Backspace", "\x7f", 8},
        {"Ctrl+a", "\x01", 2049},
        {"Ctrl+s", "\x13", 2048 + 19},
        {"e acute (UTF-8)", "\xc3\xa9", 130},
        {"euro: not in code page 437", "\xe2\x82\xac", '?'},
    };
    expectCodes(pty, cases, std::size(cases));
}

TEST_F(TerminalKeysTest, XtermSequences) {
    const KeyCase cases[] = {
        {"Page Up", "\x1b[5~", 289},
        {"Page Down", "\x1b[6~", 290},
        {"End", "\x1b[F", 291},
        {"Home", "\x1b[H", 292},
        {"Left", "\x1b[D", 293},
        {"Up", "\x1b[A", 294},
        {"Right", "\x1b[C", 295},
        {"Down", "\x1b[B", 296},
        {"Up, application mode", "\x1bOA", 294},
        {"End, application mode", "\x1bOF", 291},
        {"Insert", "\x1b[2~", 301},
        {"Delete", "\x1b[3~", 302},
        {"F1", "\x1bOP", 368},
        {"F7", "\x1b[18~", 374},
        {"F8", "\x1b[19~", 375},
        {"F9", "\x1b[20~", 376},
        {"F12", "\x1b[24~", 256 + 123},
        {"Shift+F1", "\x1b[1;2P", 880},
        {"Alt+F7", "\x1b[18;3~", 1398},
        {"Alt+F8", "\x1b[19;3~", 1399},
        {"Alt+F9", "\x1b[20;3~", 1400},
        {"Alt+F10", "\x1b[21;3~", 1401},
        {"Ctrl+Left", "\x1b[1;5D", 2341},
        {"Ctrl+Right", "\x1b[1;5C", 2343},
        {"Ctrl+Alt+Left", "\x1b[1;7D", 256 + 37 + 3072},
        {"Shift+Page Down", "\x1b[6;2~", 256 + 34 + 512},
        {"Meta counts as Alt", "\x1b[21;9~", 1401},
        {"Shift+Tab", "\x1b[Z", 9},
        {"Alt+1",
         "\x1b"
         "1",
         1073},
        {"Alt+9",
         "\x1b"
         "9",
         1081},
        {"Alt+s", "\x1bs", 1139},
        {"Alt+S", "\x1bS", 1107},
        {"Alt+Ctrl+a", "\x1b\x01", 2049 + 1024},
        {"Alt+e acute", "\x1b\xc3\xa9", 130 + 1024},
        {"Alt+Left as Esc and the sequence", "\x1b\x1b[D", 293 + 1024},
        {"modifyOtherKeys Ctrl+a", "\x1b[27;5;97~", 2049},
        {"CSI u Alt+s", "\x1b[115;3u", 1139},
        {"CSI u Ctrl+a", "\x1b[97;5u", 2049},
    };
    expectCodes(pty, cases, std::size(cases));
}

TEST_F(TerminalKeysTest, TmuxLinuxConsoleAndRxvtSequences) {
    const KeyCase cases[] = {
        {"tmux Home", "\x1b[1~", 292},
        {"tmux End", "\x1b[4~", 291},
        {"tmux F1", "\x1bOP", 368},
        {"tmux Shift+F1", "\x1b[1;2P", 880},
        {"tmux Ctrl+Left", "\x1b[1;5D", 2341},
        {"tmux Alt+F10", "\x1b[21;3~", 1401},
        {"Linux console F1", "\x1b[[A", 368},
        {"Linux console F5", "\x1b[[E", 372},
        {"rxvt Home", "\x1b[7~", 292},
        {"rxvt Ctrl+Left", "\x1bOd", 2341},
        {"rxvt Ctrl+Right", "\x1bOc", 2343},
        {"rxvt Shift+Up", "\x1b[a", 256 + 38 + 512},
        {"rxvt Ctrl+F7", "\x1b[18^", 374 + 2048},
        {"rxvt Shift+F9", "\x1b[20$", 376 + 512},
        {"old xterm Shift+F1", "\x1bO2P", 880},
    };
    expectCodes(pty, cases, std::size(cases));
}

TEST_F(TerminalKeysTest, UnknownAndMalformedSequencesAreDroppedWhole) {
    const char* const sequences[] = {
        "\x1b[99~",                  // no such key
        "\x1b[1;5X",                 // unknown final
        "\x1b[?1;2c",                // a device attribute answer
        "\x1b[<0;10;5M",             // a mouse report
        "\x1b[1;2;3;4;5;6A",         // too many parameters
        "\x1b[1 q",                  // intermediates
        "\x1b[27;5~",                // modifyOtherKeys without its character
        "\x1bO5Z",                   // unknown SS3 key
        "\x1b[[Z",                   // unknown Linux console key
        "\x80",                      // a lone UTF-8 continuation byte
        "\xc2\x85",                  // a C1 control
        "\x1b[1;5;7;1;1;1;1;1;1;1D"  // and again too many parameters
    };
    for (const char* sequence : sequences) {
        pty.type(std::string(sequence) + "z");
        EXPECT_EQ(readKey(), 'z') << testing::PrintToString(std::string(sequence));
    }
}

// The records a typed text gives, up to the key z (which ends every case):
// pasted characters in lower case letters, keys in capitals ("hiZ": two
// pasted characters, then z as a key).
std::string recordsUpToZ() {
    std::string seen;
    for (int k = 0; k < 100; ++k) {
        InputRecord record = console().readInput();
        char c = static_cast<char>(record.key.character);
        if (record.kind == InputKind::paste) {
            seen += c == '\t' ? 't' : c;
        } else if (record.kind == InputKind::key) {
            seen += static_cast<char>(std::toupper(c));
            if (c == 'z') {
                break;
            }
        }
    }
    return seen;
}

TEST_F(TerminalKeysTest, ABracketedPasteIsTextUpToItsFirstLineBreakAndNeverKeys) {
    struct Case {
        const char* name;
        const char* typed;
        const char* later;  // typed a little later, or null
        const char* records;
    };
    const Case cases[] = {
        {"lines", "\x1b[200~hello\ncdwp\n\x1b[201~z", nullptr, "helloZ"},
        {"CR line breaks", "\x1b[200~ab\rq\r\x1b[201~z", nullptr, "abZ"},
        {"controls and sequences inside",
         "\x1b[200~a\x1b[Ab\tc\x01"
         "d\x1b[201~z",
         nullptr, "a[AbtcdZ"},
        {"keys before and after", "x\x1b[200~y\x1b[201~z", nullptr, "XyZ"},
        {"the end marker split", "\x1b[200~ab\x1b[20", "1~z", "abZ"},
        {"the start marker split", "\x1b[20", "0~ab\x1b[201~z", "abZ"},
    };
    for (const Case& c : cases) {
        pty.type(c.typed);
        if (c.later != nullptr) {
            pty.typeLater(c.later, 10);
        }
        EXPECT_EQ(recordsUpToZ(), c.records) << c.name;
    }
    // Keys read as keys never see a pasted character.
    pty.type("\x1b[200~q\x1b[201~z");
    EXPECT_EQ(readKey(), 'z');
}

// A character beyond the 16-bit range, typed or pasted: in kez two records,
// its high and its low surrogate, as UTF-16 holds it; in kez8, which has no
// such character, one record of '?'.
TEST_F(TerminalKeysTest, CharactersBeyondSixteenBitsComeAsTheirSurrogates) {
    struct Case {
        const char* name;
        const char* typed;
        InputKind kind;
    };
    const Case cases[] = {
        {"typed", "\xf0\x9f\x91\x8d", InputKind::key},
        {"pasted", "\x1b[200~\xf0\x9f\x91\x8d\x1b[201~", InputKind::paste},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pty.type(std::string(c.typed) + "z");
        std::vector<char16_t> characters;
        for (int k = 0; k < 10; ++k) {
            InputRecord record = console().readInput();
            if (record.kind == InputKind::key && record.key.character == 'z') {
                break;
            }
            if (record.kind == c.kind) {
                characters.push_back(record.key.character);
            }
        }
        std::vector<char16_t> expected = {0xD83D, 0xDC4D};
        if (!kWideBuild) {
            expected = {'?'};
        }
        EXPECT_EQ(characters, expected);
    }
}

TEST_F(TerminalKeysTest, ASequenceCutByAnotherIsDroppedAndTheOtherKept) {
    pty.type("\x1b[1;5\x1b[A");
    EXPECT_EQ(readKey(), 294);
    pty.type("\x1b[18\rq");
    EXPECT_EQ(readKey(), 13);
    EXPECT_EQ(readKey(), 'q');
}

TEST_F(TerminalKeysTest, AnOverlongSequenceIsDroppedWithItsRest) {
    std::string sequence = "\x1b[";
    for (int k = 0; k < 100; ++k) {
        sequence += "1;";
    }
    sequence += "5D";
    pty.type(sequence + "z");
    EXPECT_EQ(readKey(), 'z');
}

TEST_F(TerminalKeysTest, PausesDecideEscAndCutOffSequences) {
    pty.type("\x1b");
    EXPECT_EQ(readKey(), 27);  // a lone Esc after the short pause
    pty.type("\x1b");
    pty.typeLater("x", 150);
    EXPECT_EQ(readKey(), 27);
    EXPECT_EQ(readKey(), 'x');

    pty.type("\x1b[");
    EXPECT_EQ(readKey(), '[' + 1024);  // Alt+[ on its own

    // A sequence that stops half-way is dropped; the next key stands.
    pty.type("\x1b[1;5");
    pty.typeLater("z", 600);
    EXPECT_EQ(readKey(), 'z');
    pty.type("\xe2\x82");
    pty.typeLater("y", 600);
    EXPECT_EQ(readKey(), 'y');
}

TEST_F(TerminalKeysTest, SequencesSplitAcrossReadsStillDecode) {
    pty.type("\x1b[1;");
    pty.typeLater("5D", 10);
    EXPECT_EQ(readKey(), 2341);
    pty.type("\xc3");
    pty.typeLater("\xa9", 10);
    EXPECT_EQ(readKey(), 130);
}

}  // namespace
