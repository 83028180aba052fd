// Engine: the process-wide transcoder path.
#include "transcoder_path.h"

#include "path_helpers.h"
#include "transcoder_location.h"

#include <mutex>

namespace tessarin {
namespace {

// Keeps both program paths behind one mutex. The getters copy under the lock, so a string already
// handed out does not change when a path is set again.
std::mutex g_lock;
std::u16string g_path;
std::u16string g_prober;

}  // namespace

void set_transcoder_path(std::u16string_view path) {
    std::lock_guard lock(g_lock);
    g_path = path;
    // Replaces any prober set earlier, so set_prober_path has to come after this call to have an
    // effect.
    g_prober = dir_of_path(path) + kNativeSeparator + std::u16string(prober_file_name());
}

std::u16string get_transcoder_path() {
    std::lock_guard lock(g_lock);
    return g_path;
}

void set_prober_path(std::u16string_view path) {
    std::lock_guard lock(g_lock);
    g_prober = path;
}

std::u16string get_prober_path() {
    std::lock_guard lock(g_lock);
    return g_prober;
}

}  // namespace tessarin
