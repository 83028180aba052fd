// The SQLite the programs link: an on-disk database in WAL mode, written and read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const fs::path& file) {
        const int status = sqlite3_open_v2(utf8(file).c_str(), &db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        EXPECT_EQ(status, SQLITE_OK) << sqlite3_errstr(status);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // The first column of the first row, or the error.
    std::string text(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(db);
        std::string result = "no row";
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }
};

TEST(SqliteBuild, WalDatabaseOnDiskKeepsARowAndReadersSeeTheLastCommit) {
    EXPECT_EQ(sqlite3_threadsafe(), 1);
    // A folder name beyond ASCII: SQLite takes UTF-8 paths on Windows too.
    const fs::path folder = fs::temp_directory_path() / u8"tessarin-sqlite-\u00e9t\u00e9";
    fs::remove_all(folder);
    ASSERT_TRUE(fs::create_directories(folder));
    const fs::path file = folder / "library.sqlite";
    const std::string name = "Le Fabuleux Destin d\u2019Am\u00e9lie.mkv";
    {
        Connection writer(file);
        ASSERT_EQ(writer.text("PRAGMA journal_mode=WAL"), "wal");
        ASSERT_EQ(writer.exec("CREATE TABLE films(name TEXT NOT NULL)"), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(writer.db, "INSERT INTO films VALUES (?)", -1, &insert, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        EXPECT_TRUE(fs::exists(folder / "library.sqlite-wal"));

        // While a second write is open, another connection reads the last
        // commit without waiting: the WAL's shared memory works.
        Connection reader(file);
        ASSERT_EQ(writer.exec("BEGIN IMMEDIATE; INSERT INTO films VALUES ('second')"), SQLITE_OK);
        EXPECT_EQ(reader.text("SELECT count(*) FROM films"), "1");
        ASSERT_EQ(writer.exec("COMMIT"), SQLITE_OK);
        EXPECT_EQ(reader.text("SELECT count(*) FROM films"), "2");
    }
    {
        Connection again(file);
        EXPECT_EQ(again.text("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(again.text("SELECT name FROM films WHERE rowid = 1"), name);
        EXPECT_EQ(again.text("PRAGMA integrity_check"), "ok");
#ifdef _WIN32
        // The Windows build's own options: double-quoted strings are
        // identifiers only, and no extension is loaded.
        EXPECT_EQ(again.text("SELECT \"not a column\" FROM films").rfind("error: ", 0), 0u);
        EXPECT_EQ(sqlite3_compileoption_used("OMIT_LOAD_EXTENSION"), 1);
#endif
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
