// Engine: the process-wide transcoder path.
#include "transcoder_path.h"

#include <mutex>

namespace tessarin {
namespace {

std::mutex g_lock;
std::u16string g_path;

}  // namespace

void set_transcoder_path(std::u16string_view path) {
    std::lock_guard lock(g_lock);
    g_path = path;
}

std::u16string get_transcoder_path() {
    std::lock_guard lock(g_lock);
    return g_path;
}

}  // namespace tessarin
