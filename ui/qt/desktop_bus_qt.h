// Qt front end: the desktop services that Tessarin talks to.
#pragma once

#include <QString>

namespace tessarin {

// The desktop's services on the session bus. Both only send: nothing waits
// for an answer, so a desktop without them costs nothing.

// A notification with the application's icon and desktop entry.
void send_desktop_notification(const QString& summary, const QString& body);

// The progress on the application's launcher icon (docks, task bars).
void send_launcher_progress(double progress, bool visible);

}  // namespace tessarin
