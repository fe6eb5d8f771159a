// A real ranking server on 127.0.0.1 with a fresh database in a temporary
// folder, a driven clock, and a client that posts as the arena does (form
// content type, bodies from the protocol's builders).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "server/http/RankingServer.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/PercentCoding.h"
#include "server/protocol/RequestBodies.h"

namespace ranking::server::test {

struct HttpReply
{
    int status = 0;
    std::string body;
    rapidjson::Document json;
    // "error" of a JSON reply, empty otherwise.
    std::string error;
};

class RankingServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // (Re)starts the server on the same database, with the fixture's options
    // changed by `adjust`.
    void restart(const std::function<void(ServerOptions&)>& adjust = {});

    // Posts to `address` (the base address by default) followed by the
    // request's command.
    HttpReply post(const ArenaRequest& request);
    HttpReply postTo(const std::string& address, const ArenaRequest& request);
    // Posts a raw body to a path of this server.
    HttpReply postRaw(const std::string& path, const std::string& body,
                      const std::string& contentType = "application/x-www-form-urlencoded");

    // Registers a nickname; the new account.
    Account registerPlayer(const std::string& nickname);
    void upload(const Account& account, const RankData& rankData, const std::vector<UnitBlock>& units);
    // Registers and uploads a one-unit party.
    Account registerWithParty(const std::string& nickname);

    // Runs ostrevan-server to its end; its exit status.
    int runServerProgram(const std::vector<std::string>& arguments);

    std::filesystem::path folder_;
    std::string databasePath_;
    std::atomic<std::int64_t> now_ {1700000000};
    // The clock that never steps back, in milliseconds: what is counted by
    // the second goes by it.
    std::atomic<std::int64_t> steadyNow_ {0};
    std::unique_ptr<RankingServer> server_;
};

// Posts from a loopback address of its own to a server on `port` (its
// commands at "/"); the reply's error, or empty when no reply came.
std::string postFrom(int port, const std::string& from, const ArenaRequest& request,
                     rapidjson::Document& reply);

// Whom the registration limits count for a client at `address`.
Requester requesterAt(const std::string& address);

RankData sampleRankData();
std::vector<UnitBlock> sampleUnits();

} // namespace ranking::server::test
