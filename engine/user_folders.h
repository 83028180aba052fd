// Engine: the folders the system gives each user for a program's own files.
#pragma once

#include <string>

namespace tessarin {

// Where a program keeps what it can make again, as the system names it for
// the user: Linux's XDG cache folder ($XDG_CACHE_HOME, else ~/.cache),
// Windows' local application data. Empty when the system names none.
std::u16string user_cache_folder();

// The library memory's database in that folder: tessarin/library.sqlite, or
// Tessarin\library.sqlite on Windows. Empty when there is no such folder.
std::u16string default_library_path();

// Where that is, as the user's own documentation says it:
// "$XDG_CACHE_HOME/tessarin/library.sqlite, else ~/.cache/tessarin/library.sqlite".
const char* default_library_text();

}  // namespace tessarin
