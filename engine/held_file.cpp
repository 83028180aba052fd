// Engine: what every platform's held file shares: moving the hold.
#include "held_file.h"

#include <utility>

namespace tessarin {

HeldFile::~HeldFile() {
    release();
}

HeldFile::HeldFile(HeldFile&& other) noexcept : m_handle(std::exchange(other.m_handle, kNotHeld)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        m_handle = std::exchange(other.m_handle, kNotHeld);
    }
    return *this;
}

}  // namespace tessarin
