// Test support: a pseudo-terminal whose slave side a terminal console opens,
// while the test types keys into the master side and reads what the console
// sent to the screen.
#pragma once

#include <string>
#include <thread>
#include <vector>

class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int slave() const { return slave_; }
    int master() const { return master_; }

    // Bytes as the terminal sends them for keys.
    void type(const std::string& bytes);
    // The same after a pause, from another thread (joined by the destructor).
    void typeLater(const std::string& bytes, int milliseconds);
    // Everything the console sent since the last call; waits until nothing
    // more arrives for `quietMilliseconds`.
    std::string output(int quietMilliseconds = 30);
    void resize(int columns, int rows);
    void closeMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::vector<std::thread> typists_;
};
