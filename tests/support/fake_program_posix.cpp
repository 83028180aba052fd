/*
 * Gives the tests their fake transcoder's program, taken from TESSARIN_FAKE_TRANSCODER.
 */
#include "job_runner.h"

namespace tessarin::testing {

std::string fake_transcoder_program() {
    return TESSARIN_FAKE_TRANSCODER;
}

}  // namespace tessarin::testing
