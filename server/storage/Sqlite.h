// A thin layer over SQLite: connections with cached prepared statements and
// one transaction at a time. Every value reaches SQL through a bound
// parameter; statements are string literals of this program.
//
// Errors are sticky: the first failing call logs, marks the connection failed
// and makes the open transaction roll back; later calls on it do nothing. A
// request handler runs to its end and then asks `failed()` once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ranking::server {

class Connection;

// One use of a prepared statement: bind, step through the rows, read the
// columns. The statement is reset when the query goes out of scope, so a
// query must end before its statement is used again.
class Query
{
public:
    Query(Connection& connection, sqlite3_stmt* statement);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    Query& bind(int index, std::int64_t value);
    Query& bind(int index, std::string_view text);
    Query& bindBlob(int index, const std::vector<std::uint8_t>& bytes);

    // Steps to the next row: false when there is none (or on an error).
    bool next();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    Connection& connection_;
    sqlite3_stmt* statement_;
};

class Connection
{
public:
    // Opens (creating when missing) the database file; null on failure, with
    // the reason in `error`.
    static std::unique_ptr<Connection> open(const std::string& path, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A query of `sql`, which must be a string literal: its statement is
    // prepared once and kept for the connection's life.
    Query query(const char* sql);
    // Runs SQL without parameters (schema, pragmas).
    void execute(const char* sql);

    std::int64_t lastInsertId() const;
    int changes() const;

    // Transactions: writers take the write lock at once so that two
    // read-then-write requests cannot deadlock each other.
    enum class Access
    {
        Read,
        Write
    };
    void begin(Access access);
    // Commits, or rolls back when anything failed since begin(). True when
    // the work was committed.
    bool finish();

    // Parts of one transaction, each whole or not at all: several requests
    // share a transaction, one part each. endPart() keeps the part, or
    // undoes it alone when anything failed since beginPart() and clears
    // that failure for the next part; false when the part was undone. A
    // failure that SQLite answers by rolling back the whole transaction (a
    // full disk, an I/O error) stays, and finish() then reports it.
    void beginPart();
    bool endPart();

    // Called after each commit of this connection with the pages now in the
    // write-ahead log. Setting it turns off SQLite's own checkpoints on this
    // connection: whoever sets it copies the log back.
    void onCommit(std::function<void(int logPages)> hook);
    // Copies what it can of the write-ahead log back into the database file
    // without waiting for readers or writers (a passive checkpoint).
    void checkpoint();
    // Copies all of the log back, waiting for readers as writers do, and
    // empties it.
    void checkpointAll();

    // The work this connection's statements have done so far, for showing
    // that a cost does not grow with the data: steps of SQLite's virtual
    // machine, and rows stepped over by scans of whole tables.
    struct Work
    {
        std::int64_t steps = 0;
        std::int64_t scanned = 0;
    };
    Work work() const;

    // Whether the file this connection opened is no longer the one its
    // path names: removed, or another file moved to the path. Its writes
    // would then go to a file no one will open again.
    bool fileMoved();

    bool failed() const { return failed_; }
    // Records a failure of the connection's own making (logs `what`).
    void fail(const char* what);

private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    void check(int status, const char* what);
    friend class Query;

    sqlite3* handle_;
    std::function<void(int)> commitHook_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    bool failed_ = false;
};

} // namespace ranking::server
