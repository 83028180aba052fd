// Conversion: the library memory, what each file held when it was last read,
// kept in SQLite so that a file unchanged since is not read again.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media_info.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessarin {

// The schema, one step a version: a database at version n runs the steps
// after n, in one transaction. Steps are only ever added.
std::span<const std::string_view> library_schema_steps();

class LibraryMemory {
public:
    // The prober's own version; readings by another are read again. Empty
    // when the prober cannot tell, and then nothing is recalled or kept.
    using ProberVersion = std::function<std::string()>;

    struct Opened {
        std::unique_ptr<LibraryMemory> memory;  // null: the run goes on without one
        // One line for the user when the database was set aside or cannot be
        // used; empty otherwise.
        std::u16string notice;
    };

    // Opens the database at path, made with its folder when missing. One
    // that is damaged, or made by a newer Tessarin, is set aside beside it
    // and made anew. proberVersion is asked once, at the first look.
    static Opened open(std::u16string_view path, ProberVersion proberVersion,
                       std::span<const std::string_view> steps = library_schema_steps());

    ~LibraryMemory();
    LibraryMemory(const LibraryMemory&) = delete;
    LibraryMemory& operator=(const LibraryMemory&) = delete;

    // What path held when it was read, if the file is the same and unchanged
    // (size, modification time, identity), and the prober and Tessarin's way
    // of reading are as they were; marked remembered.
    std::optional<MediaInfo> recall(std::u16string_view path);

    // Keeps info, a reading made by probe_file (its path and the stamp
    // before the read), in place of what its path held before. A reading
    // without a stamp, or not made by the prober, is not kept.
    void remember(const MediaInfo& info);

private:
    LibraryMemory(sqlite3* database, ProberVersion proberVersion);
    // Prepares the statements and asks the prober's version; false when
    // there is nothing to key the readings by.
    bool ready();

    std::mutex m_mutex;
    sqlite3* m_database;
    ProberVersion m_askProberVersion;
    bool m_asked = false;
    bool m_usable = false;
    std::string m_proberVersion;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_replace = nullptr;
};

// The library memory at path, or at the user's default place
// (default_library_path), its readings keyed by the version of the prober
// set for the process.
LibraryMemory::Opened open_library_memory(std::optional<std::u16string> path = std::nullopt);

}  // namespace tessarin
