// Changes go through one writing thread, several to a transaction, and the
// write-ahead log is copied back by a thread of its own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <httplib.h>

#include "Gate.h"
#include "ServerTestSupport.h"
#include "server/protocol/Replies.h"
#include "server/protocol/PartyCodec.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/WriteQueue.h"

namespace ranking::server::test {
namespace {

using namespace std::chrono_literals;

// A plain insert that replaces nothing: it fails when the name is already there. The tests use
// this to tell whether an earlier change was kept or undone.
void setValue(Connection& db, std::int64_t name, std::int64_t value)
{
    auto query = db.query("INSERT INTO settings (name, value) VALUES (?1, ?2)");
    query.bind(1, name).bind(2, value).run();
}

TEST_F(RankingServerTest, AFailedChangeIsUndoneAloneInItsSharedTransaction)
{
    std::string error;
    auto pool = ConnectionPool::open((folder_ / "queue.db").string(), 2, error);
    ASSERT_TRUE(pool) << error;
    std::vector<std::promise<bool>> kept(4);
    {
        WriteQueue queue(*pool);
        Gate gate;
        // This change blocks the writing thread. The other three are pushed only once it is known
        // to be held, so they pile up behind it and can be taken into a transaction together.
        queue.push({[&](Connection&) { gate.hold(); }, [&](bool done) { kept[0].set_value(done); }});
        gate.waitUntilHeld();
        queue.push(
            {[](Connection& db) { setValue(db, 1, 10); }, [&](bool done) { kept[1].set_value(done); }});
        queue.push({[](Connection& db) {
                        setValue(db, 2, 20);
                        // The row for name 2 has been inserted by now, so its absence at the end
                        // shows that the change was undone and not merely refused.
                        db.fail("a change that fails half-way");
                    },
                    [&](bool done) { kept[2].set_value(done); }});
        // Fails in SQLite itself: the name is taken.
        queue.push(
            {[](Connection& db) { setValue(db, 1, 30); }, [&](bool done) { kept[3].set_value(done); }});
        gate.open();
    }
    EXPECT_TRUE(kept[0].get_future().get());
    EXPECT_TRUE(kept[1].get_future().get());
    EXPECT_FALSE(kept[2].get_future().get());
    EXPECT_FALSE(kept[3].get_future().get());

    auto db = pool->acquire();
    // The changes' own rows, beside what the server keeps there.
    auto query = db->query("SELECT name, value FROM settings WHERE name IN (1, 2) ORDER BY name");
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    while (query.next()) rows.emplace_back(query.integer(0), query.integer(1));
    // Name 1 keeps 10 because the insert of 30 was refused, and name 2 is gone, although changes
    // failed after the good one.
    EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, std::int64_t>> {{1, 10}}));
}

// The writing thread's own steps around the changes fail as a command
// does: the transaction is undone, each of its changes answered as not
// kept, and the thread serves the next.
TEST_F(RankingServerTest, TheWritingThreadsOwnStepsFailWithoutEndingIt)
{
    enum class Failing
    {
        Began,
        Finish
    };
    for (const Failing failing : {Failing::Began, Failing::Finish}) {
        const std::string path = (folder_ / (failing == Failing::Began ? "began.db" : "finish.db")).string();
        std::string error;
        auto pool = ConnectionPool::open(path, 2, error);
        ASSERT_TRUE(pool) << error;
        std::atomic<bool> failNext {true};
        std::atomic<int> failures {0};
        const auto maybeThrow = [&](Failing step) {
            // The step is compared first, so a step that is not meant to fail leaves the flag
            // alone: with Finish chosen, Began passes and the flag is still set when finish runs.
            // The exchange then allows a single throw.
            if (step == failing && failNext.exchange(false)) throw std::bad_alloc();
        };
        WriteQueue::Steps steps;
        steps.began = [&](Connection&) { maybeThrow(Failing::Began); };
        // This step stands in for the queue's own finish, so it has to finish the transaction
        // itself. When it throws first, the transaction is still open and has to be undone.
        steps.finish = [&](Connection& db) {
            maybeThrow(Failing::Finish);
            return db.finish();
        };
        steps.failed = [&] { ++failures; };
        std::promise<bool> first;
        std::promise<bool> second;
        {
            // Declared after everything its steps and answers capture by reference, so it is
            // destroyed before them.
            WriteQueue queue(*pool, steps);
            queue.push({[](Connection& db) { setValue(db, 1, 10); }, [&](bool kept) { first.set_value(kept); }});
            // Waiting here keeps the second change out of the first one's transaction; sharing it,
            // both would be answered as not kept.
            EXPECT_FALSE(first.get_future().get());
            queue.push({[](Connection& db) { setValue(db, 1, 20); }, [&](bool kept) { second.set_value(kept); }});
            // Both changes insert name 1, so this one can succeed only if the first one's row was
            // really undone.
            EXPECT_TRUE(second.get_future().get());
        }
        EXPECT_EQ(failures, 1);
        auto db = pool->acquire();
        auto query = db->query("SELECT value FROM settings WHERE name = 1");
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.integer(0), 20) << "only the second change is there";
    }
}

TEST_F(RankingServerTest, TheLogIsCopiedBackWithoutTheWriters)
{
    const std::string path = (folder_ / "log.db").string();
    std::string error;
    auto pool = ConnectionPool::open(path, 2, error, ConnectionPool::Checkpoints::Background);
    ASSERT_TRUE(pool) << error;
    const auto emptySize = std::filesystem::file_size(path);
    // Some 2,000 pages through the log, in transactions of their own.
    for (int i = 0; i < 100; ++i) {
        auto db = pool->acquireForWriting();
        db->begin(Connection::Access::Write);
        // With 4096-byte pages, 80000 bytes take about 20 pages, so 100 rows make some 2,000.
        auto query = db->query("INSERT INTO settings (name, value) VALUES (?1, zeroblob(80000))");
        query.bind(1, i).run();
        ASSERT_TRUE(db->finish());
    }
    // The pages reach the database file by themselves.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Waits for 1,000 pages, about half of what was written, so the test does not depend on the
    // last pages being copied. The deadline only bounds a copy that never comes.
    while (std::filesystem::file_size(path) < emptySize + 1000 * 4096
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(std::filesystem::file_size(path), emptySize + 1000 * 4096);
}

TEST_F(RankingServerTest, ReadsAreAnsweredWhileChangesWaitForTheWriteLock)
{
    // Two threads against four waiting changes: if each waiting change occupied a thread, none
    // would be left for the reads below.
    restart([](ServerOptions& options) { options.threads = 2; });
    const Account alice = registerWithParty("Alice");
    registerWithParty("Bob");

    // Another process (an operator command) holds the write lock.
    std::string error;
    // SQLite's locks belong to connections, so a second connection in this process blocks the
    // server's writes as another process would.
    auto other = Connection::open(databasePath_, error);
    ASSERT_TRUE(other) << error;
    other->begin(Connection::Access::Write);
    ASSERT_FALSE(other->failed());

    // More changes than the server has threads, all waiting for the lock.
    std::vector<std::future<HttpReply>> changes;
    // Each post blocks until its reply comes, so it needs a thread of its own.
    for (int i = 0; i < 4; ++i) {
        changes.push_back(std::async(std::launch::async, [&] {
            return post(request::myInfoModify(alice, encodeRankData(sampleRankData()),
                                              encodeSaveData(sampleUnits())));
        }));
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Gives the posts time to connect, so that the reads do not simply get in ahead of them.
    while (server_->openConnections() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);

    // Both reads have to be answered while `other` still holds the write lock; in write-ahead mode
    // a reader does not wait for a writer.
    EXPECT_EQ(post(request::rankListOfBest()).error, "0");
    EXPECT_EQ(post(request::myInfoGet(alice)).error, "0");

    // The lock has to be released before the futures are read; otherwise this thread would wait
    // for changes that wait for its own lock.
    EXPECT_TRUE(other->finish());
    for (auto& change : changes) EXPECT_EQ(change.get().error, "0");
}

} // namespace
} // namespace ranking::server::test
