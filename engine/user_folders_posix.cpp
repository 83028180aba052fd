// Engine, POSIX: the user's folders, by the XDG base directory rules.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "system_names.h"
#include "user_folders.h"

namespace tessarin {
namespace {

// $HOME, else the password database's home for this user.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

}  // namespace

std::u16string user_cache_folder() {
    // The rules ignore a relative value.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        return name_from_bytes(cache);
    }
    const std::string home = home_folder();
    return home.empty() ? std::u16string() : name_from_bytes(home + "/.cache");
}

std::u16string default_library_path() {
    const std::u16string folder = user_cache_folder();
    return folder.empty() ? folder : folder + u"/tessarin/library.sqlite";
}

const char* default_library_text() {
    return "$XDG_CACHE_HOME/tessarin/library.sqlite, else ~/.cache/tessarin/library.sqlite";
}

}  // namespace tessarin
