// Conversion: how far a list has come and how long it has left, each file
// weighed by its length; shared by the list window and the live display.
#pragma once

#include <optional>
#include <vector>

namespace tessarin {

class ListProgress {
public:
    // A file of the list, its length in seconds (0 or less: unknown); returns
    // its number, from 0 in the order added.
    int add(double duration);
    int files() const { return static_cast<int>(m_files.size()); }

    // How much of file is done, 0 to 1; values beyond are held.
    void setDone(int file, double fraction);

    // How much of the whole list is done, 0 to 1. A file of unknown length
    // weighs as the average of the known ones (as 1 when none is known).
    double fraction() const;
    // The time left at the pace of elapsed seconds so far; nothing before
    // any progress, 0 once every file is done.
    std::optional<double> remainingSeconds(double elapsed) const;

private:
    struct File {
        double duration;  // 0 when unknown
        double done = 0;
    };
    std::vector<File> m_files;
    double m_knownLength = 0;  // of the files of known length
    int m_known = 0;
    double m_knownDone = 0;    // seconds of them done
    double m_unknownDone = 0;  // files of unknown length done, in files
};

}  // namespace tessarin
