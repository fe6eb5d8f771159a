/*
 * Wraps one SQLite handle, its cached statements and a failure flag that steers the transaction. A
 * Query borrows a statement from the connection's cache, steps it and hands it back reset, while
 * its errors go through the connection's check(). begin() clears the flag, the work in between may
 * set it, and finish() commits or rolls back by it; endPart() does the same for a savepoint inside
 * the transaction.
 */
#include "server/storage/Sqlite.h"

#include <sqlite3.h>

#include "server/log/ServerLog.h"

namespace ranking::server {

namespace {

// Concurrent writers wait for each other this long before a request fails.
constexpr int kBusyTimeoutMs = 10000;

} // namespace

Query::Query(Connection& connection, sqlite3_stmt* statement) : connection_(connection), statement_(statement)
{}

Query::~Query()
{
    if (statement_ == nullptr) return;
    // The reset ends the statement's read even when its rows were not all stepped through. Its
    // status is ignored because it repeats an error that the step has already reported.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Query& Query::bind(int index, std::int64_t value)
{
    if (statement_ != nullptr) connection_.check(sqlite3_bind_int64(statement_, index, value), "bind");
    return *this;
}

Query& Query::bind(int index, std::string_view text)
{
    if (statement_ != nullptr) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before
        // the first step. The length is passed, so no closing NUL is needed.
        connection_.check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                            SQLITE_TRANSIENT),
                          "bind");
    }
    return *this;
}

Query& Query::bindBlob(int index, const std::vector<std::uint8_t>& bytes)
{
    if (statement_ != nullptr) {
        connection_.check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                                            SQLITE_TRANSIENT),
                          "bind");
    }
    return *this;
}

bool Query::next()
{
    // After a failure no statement steps, so loops over rows end and later writes of the same
    // transaction are skipped.
    if (statement_ == nullptr || connection_.failed_) return false;
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status != SQLITE_DONE) connection_.check(status, "step");
    return false;
}

void Query::run()
{
    while (next()) {}
}

std::int64_t Query::integer(int column) const
{
    return statement_ == nullptr ? 0 : sqlite3_column_int64(statement_, column);
}

std::string Query::text(int column) const
{
    if (statement_ == nullptr) return {};
    // The text is asked for before its size: the first call may convert the value, and the byte
    // count is then that of the converted text. An SQL NULL comes back as an empty string.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), size);
}

std::unique_ptr<Connection> Connection::open(const std::string& path, std::string& error)
{
    // Memory statistics (which nothing here reads) cost every allocation of
    // every connection a lock shared by all threads. They can only be
    // turned off before SQLite starts; when something in the process
    // started it first, they stay on.
    static const bool unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)unused;
    sqlite3* handle = nullptr;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one at the
    // same time.
    const int status = sqlite3_open_v2(
        path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; it is null when SQLite could not allocate it.
        error = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(status);
        sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_extended_result_codes(handle, 1);
    return std::unique_ptr<Connection>(new Connection(handle));
}

Connection::~Connection()
{
    // Statements go first: sqlite3_close refuses to close a handle that still has some.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(handle_);
}

Query Connection::query(const char* sql)
{
    // The key is the pointer, not the text, so a buffer refilled with other SQL would find the old
    // statement.
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v3(handle_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr),
              "prepare");
        // A failed prepare is not cached; the caller gets a Query whose calls do nothing and
        // return false, 0 or empty text.
        if (statement == nullptr) return Query(*this, nullptr);
        found = statements_.emplace(sql, statement).first;
    }
    return Query(*this, found->second);
}

void Connection::execute(const char* sql)
{
    if (failed_) return;
    check(sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr), "execute");
}

std::int64_t Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(handle_);
}

int Connection::changes() const
{
    return sqlite3_changes(handle_);
}

void Connection::begin(Access access)
{
    failed_ = false;
    execute(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

bool Connection::finish()
{
    if (!failed_) {
        // A COMMIT that fails can leave the transaction open, so control falls through to the
        // rollback below.
        const int status = sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
        if (status == SQLITE_OK) return true;
        check(status, "commit");
    }
    // Roll back whatever part of the work went through; the statement may
    // fail when SQLite has already rolled back on its own.
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void Connection::beginPart()
{
    query("SAVEPOINT part").run();
}

bool Connection::endPart()
{
    if (!failed_) {
        // Releasing the savepoint only merges the part into the open transaction; nothing is
        // durable before finish() commits.
        query("RELEASE part").run();
        return !failed_;
    }
    // The transaction is still open unless SQLite ended it: then nothing
    // of it is left to keep, and the failure stays.
    if (sqlite3_get_autocommit(handle_)) return false;
    // Run directly, because query() would not step while failed_ is set. ROLLBACK TO undoes the
    // part but leaves the savepoint in place, hence the RELEASE after it.
    if (sqlite3_exec(handle_, "ROLLBACK TO part; RELEASE part", nullptr, nullptr, nullptr) == SQLITE_OK)
        failed_ = false;
    return false;
}

void Connection::onCommit(std::function<void(int logPages)> hook)
{
    commitHook_ = std::move(hook);
    // SQLite keeps the bare pointer to this object, which holds because a Connection cannot be
    // copied or moved.
    sqlite3_wal_hook(
        handle_,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Connection*>(self)->commitHook_(pages);
            return SQLITE_OK;
        },
        this);
}

void Connection::checkpoint()
{
    const int status
        = sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy is no failure here: what was not copied stays in the log for a later checkpoint.
    if (status != SQLITE_OK && status != SQLITE_BUSY)
        serverLogFailure("database: checkpoint failed: %s", sqlite3_errmsg(handle_));
}

void Connection::checkpointAll()
{
    const int status
        = sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (status != SQLITE_OK) serverLogFailure("database: checkpoint failed: %s", sqlite3_errmsg(handle_));
}

Connection::Work Connection::work() const
{
    Work work;
    for (const auto& [sql, statement] : statements_) {
        // The last argument 0 reads the counters without resetting them, so the totals keep
        // growing. SQL run by execute() is not in the cache and is not counted.
        work.steps += sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
        work.scanned += sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    }
    return work;
}

bool Connection::fileMoved()
{
    int moved = 0;
    return sqlite3_file_control(handle_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void Connection::fail(const char* what)
{
    if (!failed_) serverLogFailure("database: %s", what);
    failed_ = true;
}

void Connection::check(int status, const char* what)
{
    if (status == SQLITE_OK || failed_) return;
    // The message is read at once, as the next call on the handle may replace it.
    serverLogFailure("database: %s failed: %s", what, sqlite3_errmsg(handle_));
    failed_ = true;
}

} // namespace ranking::server
