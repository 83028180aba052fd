// Conversion: when a file that arrived in a watched folder is complete enough to convert.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_ops.h"

namespace tessarin {

// A file is due once its stamp (size and modification time) has stayed the
// same for the settle time and no writer holds it. Time and stamps are
// handed in, so the rule is tested with a clock of the test's own.
class ArrivalSettle {
public:
    // The real ones: file_stamp (file_ops.h) and file_held_for_writing (folder_watch.h).
    using StampOf = std::function<std::optional<FileStamp>(std::u16string_view)>;
    using HeldForWriting = std::function<bool(std::u16string_view)>;

    explicit ArrivalSettle(std::int64_t settle_us) : m_settle_us(settle_us) {}

    // An event for path: its settle starts again from now.
    void note(const std::u16string& path, std::int64_t now_us);

    // A folder went away: the files in it and below wait no more.
    void forget_under(std::u16string_view folder);

    // Looks at every waiting file: one whose stamp changed since the last look
    // starts its settle again; one that is gone waits no more; one held for
    // writing waits another settle. Returns the files that are due, in path
    // order, and stops waiting for them.
    std::vector<std::u16string> due(std::int64_t now_us, const StampOf& stamp_of,
                                    const HeldForWriting& held_for_writing);

    bool empty() const { return m_waiting.empty(); }
    std::size_t waiting() const { return m_waiting.size(); }

    // When due() should look next, for the watch's wait: at once for a file
    // not looked at yet; none while nothing waits.
    std::optional<std::int64_t> next_look_us() const;

private:
    struct Waiting {
        std::int64_t since_us = 0;       // when it was last seen to change
        std::optional<FileStamp> stamp;  // none until the first look
    };

    std::int64_t m_settle_us;
    std::map<std::u16string, Waiting> m_waiting;
};

}  // namespace tessarin
