// Watches a scenario, one turn of the event loop at a time, for turns that
// never end and for turns that do work in proportion to a whole document.
//
// A helper thread notes when the GUI thread has not come back from a turn:
// past the hang limit it names the turn and ends the process, so that a
// hang fails its test instead of stalling the whole run. The work of a turn
// is the text the lexers coloured in it outside the steps of the background
// colouring (which are sized to take a few milliseconds): a key, a jump or a
// search that colours megabytes where the screen needs a few kilobytes
// shows up here, whatever the machine's speed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QsciScintillaBase;

namespace q32::test {

class StallWatch {
public:
    explicit StallWatch(std::chrono::seconds hangLimit = std::chrono::seconds(60));
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Runs `action` as one turn named `what` (a key press, a command, one
    // pass of the event loop) and notes the work done in it.
    void turn(const std::string& what, const std::function<void()>& action);
    // Passes of the event loop, each a turn, until no colouring goes on in
    // the background and nothing waits (at most `maxTurns`).
    void idle(const std::string& what, int maxTurns = 100000);

    // The most text coloured in one turn outside the background steps, and
    // the name of that turn.
    long long longestTurnBytes() const { return longestBytes_; }
    const std::string& longestTurn() const { return longestWhat_; }
    // Forgets the longest turn so far, for the next scenario.
    void restart() {
        longestBytes_ = 0;
        longestWhat_.clear();
    }

private:
    struct Watched;
    void watchOpenDocuments();
    void lookOut();

    std::map<void*, std::unique_ptr<Watched>> documents_;
    long long longestBytes_ = 0;
    std::string longestWhat_;

    // Shared with the helper thread.
    const std::chrono::seconds hangLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool inTurn_ = false;
    std::string current_;
    std::chrono::steady_clock::time_point started_;
    std::thread thread_;
};

} // namespace q32::test
