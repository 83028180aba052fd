// Conversion: the library memory on SQLite: WAL, a busy timeout, one
// transaction a change, a schema version with its steps.
#include "library_memory.h"

#include <sqlite3.h>

#include <filesystem>

#include "display_text.h"
#include "file_ops.h"
#include "job_run.h"
#include "media_info_record.h"
#include "path_helpers.h"
#include "system_names.h"
#include "transcoder_path.h"
#include "user_folders.h"
#include "utf16.h"

namespace tessarin {
namespace {

constexpr std::string_view kSchemaSteps[] = {
    // A file's reading, keyed by its name as the system's bytes; what
    // identifies its content cheaply, and who read it, decide whether it is
    // still good.
    "CREATE TABLE readings ("
    " path BLOB PRIMARY KEY,"
    " size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL,"
    " device INTEGER NOT NULL,"
    " file_id INTEGER NOT NULL,"
    " prober TEXT NOT NULL,"
    " reading INTEGER NOT NULL,"
    " info BLOB NOT NULL"
    ") WITHOUT ROWID",
};

// How long a run waits for another run's write before it goes on without.
constexpr int kBusyTimeoutMs = 5000;

enum class Opening { Opened, Damaged, Newer, Failed };

struct Attempt {
    sqlite3* database = nullptr;
    Opening state = Opening::Failed;
    std::string error;
};

bool damage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Runs sql, which returns at most one value; the value's text, if any.
int run(sqlite3* database, std::string_view sql, std::string* value = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int code =
        sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        return code;
    }
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW && value != nullptr) {
        const auto* text = sqlite3_column_text(statement, 0);
        *value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

std::size_t version_of(sqlite3* database, int& code) {
    std::string value;
    code = run(database, "PRAGMA user_version", &value);
    return code == SQLITE_OK ? static_cast<std::size_t>(std::stoll("0" + value)) : 0;
}

// Brings the schema up to steps' version, in one transaction, so that a run
// killed meanwhile leaves the version before.
Opening migrate(sqlite3* database, std::span<const std::string_view> steps, int& code) {
    std::size_t version = version_of(database, code);
    if (code != SQLITE_OK || version == steps.size()) {
        return code == SQLITE_OK ? Opening::Opened
               : damage(code)    ? Opening::Damaged
                                 : Opening::Failed;
    }
    if (version > steps.size()) {
        return Opening::Newer;
    }
    if ((code = run(database, "BEGIN IMMEDIATE")) != SQLITE_OK) {
        return damage(code) ? Opening::Damaged : Opening::Failed;
    }
    // Another run may have brought it up meanwhile.
    version = version_of(database, code);
    for (std::size_t step = version; code == SQLITE_OK && step < steps.size(); ++step) {
        code = run(database, steps[step]);
    }
    if (code == SQLITE_OK && version < steps.size()) {
        code = run(database, "PRAGMA user_version = " + std::to_string(steps.size()));
    }
    if (code == SQLITE_OK) {
        code = run(database, "COMMIT");
    }
    if (code != SQLITE_OK) {
        run(database, "ROLLBACK");
        return damage(code) ? Opening::Damaged : Opening::Failed;
    }
    return version > steps.size() ? Opening::Newer : Opening::Opened;
}

Attempt try_open(const std::string& file, std::span<const std::string_view> steps) {
    Attempt attempt;
    int code =
        sqlite3_open_v2(file.c_str(), &attempt.database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(attempt.database, kBusyTimeoutMs);
        std::string check;
        // The first statements are the first to read the file: damage shows here.
        if ((code = run(attempt.database, "PRAGMA journal_mode = WAL")) == SQLITE_OK &&
            (code = run(attempt.database, "PRAGMA synchronous = NORMAL")) == SQLITE_OK &&
            (code = run(attempt.database, "PRAGMA quick_check", &check)) == SQLITE_OK) {
            attempt.state =
                check == "ok" ? migrate(attempt.database, steps, code) : Opening::Damaged;
        } else {
            attempt.state = damage(code) ? Opening::Damaged : Opening::Failed;
        }
    }
    if (attempt.state != Opening::Opened) {
        attempt.error =
            attempt.database != nullptr ? sqlite3_errmsg(attempt.database) : sqlite3_errstr(code);
        sqlite3_close(attempt.database);
        attempt.database = nullptr;
    }
    return attempt;
}

// Moves the database at path aside as path + suffix, with its journal files,
// so that a new one can be made in its place.
void set_aside(std::u16string_view path, std::u16string_view suffix) {
    const std::u16string name(path);
    rename_file(name, name + std::u16string(suffix), true);
    delete_file(name + u"-wal");
    delete_file(name + u"-shm");
}

// The key of a path: its bytes, made absolute so that a name given
// relative to another folder is another key. Only the key; the file is
// opened by the name as given.
std::string key_of(std::u16string_view path) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(filesystem_path(path), failed);
    return bytes_of_name(failed ? std::u16string(path) : name_of_filesystem_path(absolute));
}

std::int64_t signed_of(std::uint64_t value) {
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::span<const std::string_view> library_schema_steps() {
    return kSchemaSteps;
}

LibraryMemory::Opened LibraryMemory::open(std::u16string_view path, ProberVersion proberVersion,
                                          std::span<const std::string_view> steps) {
    std::error_code ignored;
    std::filesystem::create_directories(filesystem_path(dir_of_path(path)), ignored);
    const std::string file = bytes_of_name(path);
    const std::u16string shown = display_text(path);
    Opened opened;
    Attempt attempt = try_open(file, steps);
    if (attempt.state == Opening::Damaged || attempt.state == Opening::Newer) {
        const bool newer = attempt.state == Opening::Newer;
        const std::u16string suffix = newer ? u".newer" : u".damaged";
        set_aside(path, suffix);
        opened.notice = u"the library memory " + shown +
                        (newer ? u" was made by a newer Tessarin" : u" was damaged") +
                        u"; it is set aside as " + display_text(file_name_of_path(path)) + suffix +
                        u" and made anew";
        attempt = try_open(file, steps);
    }
    if (attempt.state != Opening::Opened) {
        opened.notice = u"the library memory " + shown + u" cannot be used (" +
                        utf16_from_utf8(attempt.error) + u"); every file is read";
        return opened;
    }
    opened.memory.reset(new LibraryMemory(attempt.database, std::move(proberVersion)));
    return opened;
}

LibraryMemory::LibraryMemory(sqlite3* database, ProberVersion proberVersion)
    : m_database(database), m_askProberVersion(std::move(proberVersion)) {}

LibraryMemory::~LibraryMemory() {
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_replace);
    sqlite3_close(m_database);
}

bool LibraryMemory::ready() {
    if (m_asked) {
        return m_usable;
    }
    m_asked = true;
    m_proberVersion = m_askProberVersion ? m_askProberVersion() : std::string();
    constexpr std::string_view select =
        "SELECT info FROM readings WHERE path = ?1 AND size = ?2 AND modified = ?3 AND "
        "device = ?4 AND file_id = ?5 AND prober = ?6 AND reading = ?7";
    constexpr std::string_view replace =
        "INSERT OR REPLACE INTO readings (path, size, modified, device, file_id, prober, "
        "reading, info) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
    m_usable = !m_proberVersion.empty() &&
               sqlite3_prepare_v2(m_database, select.data(), static_cast<int>(select.size()),
                                  &m_select, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_database, replace.data(), static_cast<int>(replace.size()),
                                  &m_replace, nullptr) == SQLITE_OK;
    return m_usable;
}

namespace {

// Binds the key of a reading: path, stamp, prober and reading version.
void bind_key(sqlite3_stmt* statement, const std::string& path, const FileStamp& stamp,
              const std::string& prober) {
    sqlite3_bind_blob(statement, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, signed_of(stamp.size));
    sqlite3_bind_int64(statement, 3, stamp.modified);
    sqlite3_bind_int64(statement, 4, signed_of(stamp.device));
    sqlite3_bind_int64(statement, 5, signed_of(stamp.file_id));
    sqlite3_bind_text(statement, 6, prober.data(), static_cast<int>(prober.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 7, kReadingVersion);
}

}  // namespace

std::optional<MediaInfo> LibraryMemory::recall(std::u16string_view path) {
    const std::optional<FileStamp> stamp = file_stamp(path);
    if (!stamp) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    if (!ready()) {
        return std::nullopt;
    }
    bind_key(m_select, key_of(path), *stamp, m_proberVersion);
    std::optional<MediaInfo> info;
    if (sqlite3_step(m_select) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_select, 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_select, 0));
        info = media_info_from_record(std::string_view(bytes == nullptr ? "" : bytes, size));
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    if (info) {
        info->path = path;
        info->stamp = stamp;
        info->remembered = true;
    }
    return info;
}

void LibraryMemory::remember(const MediaInfo& info) {
    if (!info.stamp || info.path.empty() || !info.unread_reason.empty()) {
        return;
    }
    const std::string record = media_info_record(info);
    std::lock_guard lock(m_mutex);
    if (!ready()) {
        return;
    }
    bind_key(m_replace, key_of(info.path), *info.stamp, m_proberVersion);
    sqlite3_bind_blob(m_replace, 8, record.data(), static_cast<int>(record.size()),
                      SQLITE_TRANSIENT);
    // A write another run holds past the timeout, or a full disk, costs
    // only a reading next time.
    sqlite3_step(m_replace);
    sqlite3_reset(m_replace);
    sqlite3_clear_bindings(m_replace);
}

LibraryMemory::Opened open_library_memory(std::optional<std::u16string> path) {
    const std::u16string file = path ? *path : default_library_path();
    if (file.empty()) {
        return {};
    }
    return LibraryMemory::open(file, [] { return prober_version(get_prober_path()); });
}

}  // namespace tessarin
