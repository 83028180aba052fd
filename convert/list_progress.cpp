// Conversion: a list's progress, kept as running sums so each report is cheap.
#include "list_progress.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

int ListProgress::add(double duration) {
    // NaN fails the first test and infinity the second; either one would spoil the running sums
    // for good.
    const bool known = duration > 0 && std::isfinite(duration);
    m_files.push_back({known ? duration : 0.0});
    if (known) {
        m_knownLength += duration;
        ++m_known;
    }
    return files() - 1;
}

void ListProgress::setDone(int file, double fraction) {
    if (file < 0 || file >= files()) {
        return;
    }
    File& entry = m_files[static_cast<std::size_t>(file)];
    // std::clamp would let NaN through, so it counts as nothing done.
    const double done = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (entry.duration > 0) {
        // Only the change is added, so a repeated report adds nothing and a lower one takes away:
        // 100 s going from 0.25 to 0.75 adds 50.
        m_knownDone += (done - entry.done) * entry.duration;
    } else {
        m_unknownDone += done - entry.done;
    }
    entry.done = done;
}

double ListProgress::fraction() const {
    if (m_files.empty()) {
        return 0;
    }
    // With lengths 100, 300 and one unknown, the average is 200 and the total 600; the unknown
    // file half done counts 100.
    const double average = m_known > 0 ? m_knownLength / m_known : 1.0;
    const double total = m_knownLength + average * (files() - m_known);
    const double done = m_knownDone + average * m_unknownDone;
    return total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
}

std::optional<double> ListProgress::remainingSeconds(double elapsed) const {
    const double done = fraction();
    if (!(done > 0)) {
        return std::nullopt;
    }
    // At a quarter done after 30 s, 30 * 0.75 / 0.25 leaves 90 s.
    return std::max(0.0, elapsed * (1 - done) / done);
}

}  // namespace tessarin
