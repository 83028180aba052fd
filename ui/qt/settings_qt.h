// Qt front end: the choices Tessarin remembers for the next time, in Qt's settings.
#pragma once

#include "sound_mix.h"

namespace tessarin {

// The list's "Files at once", held to what the list offers; one a core when
// nothing was saved.
int saved_files_at_once();
void save_files_at_once(int files);

// The sound both windows start with: Standard when nothing usable was saved.
Sound saved_sound();
void save_sound(Sound sound);

}  // namespace tessarin
