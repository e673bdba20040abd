// The key decoder on any terminal byte stream. The input is the stream; a
// byte 0xFF (never sent by a UTF-8 terminal) stands for a pause in typing.
// Decoding must always make progress, never read past the bytes it is given,
// and give the same answer for a key however many bytes follow it; every key
// must become a KeyCode in range.
#include <string>

#include "fuzz_support.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keyboard.h"

namespace {

// The longest run of undecided bytes the terminal console keeps.
constexpr size_t kLongestSequence = 64;

// A key holds one character; in kez a character beyond 16 bits comes as two
// records, its high surrogate in the key and its low one trailing, and no
// other surrogate ever comes.
void checkKey(const DecodeResult& result) {
    const KeyEvent& key = result.key;
    FUZZ_CHECK(key.keyDown);
#ifdef KEZ_NARROW
    FUZZ_CHECK(key.character <= 0xFF);
    FUZZ_CHECK(result.trailing == 0);
#else
    if ((key.character >= 0xD800 && key.character <= 0xDFFF) || result.trailing != 0) {
        FUZZ_CHECK(key.character >= 0xD800 && key.character <= 0xDBFF);
        FUZZ_CHECK(result.trailing >= 0xDC00 && result.trailing <= 0xDFFF);
    }
#endif
    for (char16_t character : {key.character, result.trailing}) {
        KeyEvent record = key;
        record.character = character;
        int code = keyCodeFor(record);
        FUZZ_CHECK(code == -1 || (code >= 0 && code < 4096));
    }
}

void checkResult(const DecodeResult& result, size_t count) {
    if (result.status == DecodeStatus::incomplete) {
        FUZZ_CHECK(result.length == 0);
        return;
    }
    FUZZ_CHECK(result.length >= 1 && result.length <= count);
    if (result.status == DecodeStatus::key) {
        checkKey(result);
    }
}

bool sameResult(const DecodeResult& a, const DecodeResult& b) {
    return a.status == b.status && a.length == b.length && a.key.virtualKey == b.key.virtualKey &&
           a.key.character == b.key.character && a.key.controlKeyState == b.key.controlKeyState &&
           a.trailing == b.trailing;
}

// Decodes what has arrived until it is used up or undecided, as the terminal
// console does.
void decodePending(std::string& pending, const std::string& stream, size_t arrived) {
    while (!pending.empty()) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending.data());
        // A copy of exactly the pending bytes, so that reading past them is caught.
        std::string exact(pending);
        DecodeResult result =
            decodeKey(reinterpret_cast<const uint8_t*>(exact.data()), exact.size());
        checkResult(result, pending.size());
        // The short Esc pause is only ever waited for on bytes still undecided.
        FUZZ_CHECK(!waitsForEscapePause(bytes, pending.size()) ||
                   result.status == DecodeStatus::incomplete);
        if (result.status == DecodeStatus::incomplete) {
            if (pending.size() > kLongestSequence) {
                pending.clear();
            }
            return;
        }
        // More bytes after a decided key change nothing about it.
        std::string longer = pending + stream.substr(arrived, 16);
        DecodeResult again =
            decodeKey(reinterpret_cast<const uint8_t*>(longer.data()), longer.size());
        FUZZ_CHECK(sameResult(result, again));
        pending.erase(0, result.length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string stream(reinterpret_cast<const char*>(data), size);
    std::string pending;
    for (size_t k = 0; k < stream.size(); ++k) {
        if (static_cast<uint8_t>(stream[k]) == 0xFF) {
            // A pause: what is still undecided is settled now.
            if (!pending.empty()) {
                std::string exact(pending);
                DecodeResult result =
                    decodeAfterPause(reinterpret_cast<const uint8_t*>(exact.data()), exact.size());
                FUZZ_CHECK(result.status != DecodeStatus::incomplete);
                checkResult(result, pending.size());
                pending.erase(0, result.length);
                decodePending(pending, stream, k + 1);
            }
            continue;
        }
        pending += stream[k];
        decodePending(pending, stream, k + 1);
    }
    return 0;
}
