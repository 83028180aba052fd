// Qt front end: names handed over by a drop or on the command line, as bytes.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "window_seam.h"

class QMimeData;

namespace tessarin {

// Qt's answers about a name. A local file:// URI, as file managers and
// browsers hand them over, stands for its path; any other URI names nothing.
class QtPathQuestions : public PathQuestions {
public:
    PathKind kindOf(const std::u16string& path) const override;
    std::u16string absolutePath(const std::u16string& path) const override;
};

// The names a drag carries; empty when it carries no URL or one that is no
// local file.
std::vector<std::u16string> dropped_paths(const QMimeData* data);

// Paths given at once on the command line, made absolute.
QStringList absolute_paths(const QStringList& paths);

}  // namespace tessarin
