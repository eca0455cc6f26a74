#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace StorageFetch {

// One progress line, rewritten in place a few times a second.
class ProgressMeter {
public:
    explicit ProgressMeter(std::ostream& out) : out_(out), start_(Clock::now()), lastShown_(start_) {}

    void Update(std::int64_t received, std::int64_t total);
    // Shows the final state and ends the line.
    void Finish();
    double ElapsedSeconds() const;

private:
    using Clock = std::chrono::steady_clock;
    void Show();

    std::ostream& out_;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    std::int64_t received_ = 0;
    std::int64_t total_ = 0;
    bool shown_ = false;
};

}  // namespace StorageFetch
