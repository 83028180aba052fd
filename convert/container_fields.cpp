// Conversion: looking up what an output container keeps.
#include "container_fields.h"

#include "ascii_case.h"
#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {

// Walks the table in order and gives the first match. The result points into a constexpr table, so
// it stays valid for the whole run and nobody frees it.
const ContainerFields* container_fields_for(std::u16string_view output_path) {
    const std::u16string extension = output_type_extension(output_path);
    for (const ContainerFields& row : kContainerFields) {
        if (equal_ignoring_ascii_case(extension, row.extension)) {
            return &row;
        }
    }
    return nullptr;
}

bool container_keeps_original(std::u16string_view output_path, std::string_view codec) {
    const ContainerFields* row = container_fields_for(output_path);
    // The null test in the loop condition sends an unmeasured extension straight to false. The
    // codec's position picks the flag: for .vob, "dts" at 2 gives true and "eac3" at 1 gives
    // false.
    for (std::size_t i = 0; row != nullptr && i < kOriginalCodecs.size(); ++i) {
        if (kOriginalCodecs[i] == codec) {
            return row->originals[i];
        }
    }
    return false;
}

}  // namespace tessarin
