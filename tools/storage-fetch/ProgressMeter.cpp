/*
 * Throttled download progress. Update stores the latest counts at every call but redraws at most
 * every 250 ms. Finish redraws the final counts and ends the line.
 */
#include "ProgressMeter.h"

#include <cstdio>
#include <ostream>

namespace StorageFetch {

namespace {
constexpr double MIB = 1024.0 * 1024.0;
}

void ProgressMeter::Update(std::int64_t received, std::int64_t total)
{
    received_ = received;
    total_ = total;
    const auto now = Clock::now();
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(250))
        return;
    lastShown_ = now;
    Show();
}

double ProgressMeter::ElapsedSeconds() const
{
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void ProgressMeter::Show()
{
    const double seconds = ElapsedSeconds();
    const double rate = seconds > 0 ? received_ / MIB / seconds : 0.0;
    char line[160];
    // The percent is integer arithmetic, so 5 MiB of 20 MiB gives 25. A total of 0 or below drops
    // the percent.
    if (total_ > 0)
        std::snprintf(line, sizeof line, "\r%3d%%  %.1f of %.1f MiB  %.1f MiB/s   ",
                      static_cast<int>(received_ * 100 / total_), received_ / MIB, total_ / MIB, rate);
    else
        std::snprintf(line, sizeof line, "\r%.1f MiB  %.1f MiB/s   ", received_ / MIB, rate);
    // The leading \r and the trailing spaces overwrite the previous line in place.
    out_ << line << std::flush;
    shown_ = true;
}

void ProgressMeter::Finish()
{
    // A meter that never drew, as with --quiet, adds no empty line.
    if (!shown_)
        return;
    Show();
    out_ << "\n" << std::flush;
}

}  // namespace StorageFetch
