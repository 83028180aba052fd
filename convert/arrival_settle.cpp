// Conversion: when a file that arrived in a watched folder is complete enough to convert.
#include "arrival_settle.h"

#include <algorithm>

#include "path_helpers.h"

namespace tessarin {
namespace {

bool is_separator(char16_t c) {
    // Windows takes either slash; on POSIX a backslash is part of a name.
    return c == kNativeSeparator || c == u'/';
}

bool is_at_or_under(std::u16string_view path, std::u16string_view folder) {
    if (!path.starts_with(folder)) {
        return false;
    }
    return path.size() == folder.size() || (!folder.empty() && is_separator(folder.back())) ||
           is_separator(path[folder.size()]);
}

}  // namespace

void ArrivalSettle::note(const std::u16string& path, std::int64_t now_us) {
    m_waiting[path].since_us = now_us;
}

void ArrivalSettle::forget_under(std::u16string_view folder) {
    std::erase_if(m_waiting,
                  [&](const auto& entry) { return is_at_or_under(entry.first, folder); });
}

std::vector<std::u16string> ArrivalSettle::due(std::int64_t now_us, const StampOf& stamp_of,
                                               const HeldForWriting& held_for_writing) {
    std::vector<std::u16string> ready;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        Waiting& waiting = it->second;
        const std::optional<FileStamp> stamp = stamp_of(it->first);
        if (!stamp) {
            it = m_waiting.erase(it);
            continue;
        }
        if (stamp != waiting.stamp) {
            // A first look counts as a change: the stamp is known only from now.
            waiting.stamp = stamp;
            waiting.since_us = now_us;
        } else if (now_us - waiting.since_us >= m_settle_us) {
            if (!held_for_writing(it->first)) {
                ready.push_back(it->first);
                it = m_waiting.erase(it);
                continue;
            }
            waiting.since_us = now_us;
        }
        ++it;
    }
    return ready;
}

std::optional<std::int64_t> ArrivalSettle::next_look_us() const {
    std::optional<std::int64_t> next;
    for (const auto& [path, waiting] : m_waiting) {
        const std::int64_t at = waiting.stamp ? waiting.since_us + m_settle_us : waiting.since_us;
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

}  // namespace tessarin
