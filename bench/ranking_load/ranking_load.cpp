// Load run for the ranking server: N clients register, upload a party and
// then send a mix of the arena's requests for a fixed time, each on its own
// kept-alive connection. Reports requests per second and latencies, and
// checks that no request failed and that every match result was counted
// exactly once (a repeated end must be refused; the totals must add up).
//
//   ranking_load [--clients 32] [--seconds 20] [--hostile 1000] [--address http://host:port/]
//
// Without --address it starts a server in-process on a fresh database in a
// temporary folder, with 50 seeded opponents. --hostile N adds the hostile
// mix beside the normal clients: N connections that sit idle or trickle a
// header, and a client sending bodies past the limit, by length and in
// chunks (HostileClients.h); the figures are still the normal clients'.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include <httplib.h>

#include "server/admin/Admin.h"
#include "server/http/RankingServer.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/protocol/RequestBodies.h"
#include "HostileClients.h"

namespace {

using namespace ranking;
using Clock = std::chrono::steady_clock;

struct Options
{
    int clients = 32;
    int seconds = 20;
    int hostile = 0; // slow or idle connections beside the normal clients
    std::string address; // empty: an in-process server
};

struct ClientResult
{
    std::vector<double> latenciesMs;
    long failures = 0;
    long wonEnds = 0;
    long lostEnds = 0;
    long repeatedEndsAccepted = 0;
    std::string nickname;
    std::unique_ptr<Account> account;
    std::string firstFailure;
};

class Client
{
public:
    Client(const std::string& host, int port, std::string basePath, ClientResult& result)
        : http_(host, port), basePath_(std::move(basePath)), result_(result)
    {
        http_.set_keep_alive(true);
        // As libcurl does: no waiting for acknowledgements between the
        // request's head and body.
        http_.set_tcp_nodelay(true);
        http_.set_read_timeout(30);
    }

    // Posts and reads the reply; false (and a failure counted) on anything
    // but HTTP 200 with a JSON object whose error is one of `accepted`.
    bool post(const ArenaRequest& request, rapidjson::Document& reply,
              std::initializer_list<std::string_view> accepted)
    {
        const auto start = Clock::now();
        const auto response = http_.Post((basePath_ + std::string(request.command)).c_str(), request.body,
                                         "application/x-www-form-urlencoded");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        result_.latenciesMs.push_back(ms);
        std::string error;
        if (response && response->status == 200 && parseJsonObject(response->body, reply)) {
            error = readError(reply).value_or("?");
            if (std::find(accepted.begin(), accepted.end(), error) != accepted.end()) return true;
        }
        if (result_.firstFailure.empty()) {
            result_.firstFailure = std::string(request.command) + ": "
                + (response ? "HTTP " + std::to_string(response->status) + " error " + error
                            : httplib::to_string(response.error()));
        }
        ++result_.failures;
        return false;
    }

private:
    httplib::Client http_;
    std::string basePath_;
    ClientResult& result_;
};

RankData partyOf(std::mt19937& random)
{
    RankData data;
    data.formation.push_back({static_cast<std::int32_t>(random() % 3),
                              static_cast<std::int32_t>(random() % 4),
                              static_cast<std::int32_t>(1 + random() % 25)});
    data.comment = "load";
    data.nation = "kr";
    return data;
}

std::vector<UnitBlock> unitsOf(const RankData& data)
{
    UnitBlock unit;
    unit.classId = data.formation[0].classId;
    unit.unitId = 10001;
    unit.level = 10;
    unit.column = data.formation[0].column;
    unit.row = data.formation[0].row;
    unit.name = "Load";
    return {unit};
}

void runClient(int index, const std::string& host, int port, const std::string& basePath,
               Clock::time_point end, ClientResult& result)
{
    // Named, so that a profile tells the clients' time from the server's.
    pthread_setname_np(pthread_self(), "load-client");
    Client client(host, port, basePath, result);
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
    rapidjson::Document reply;

    result.nickname = "load-" + std::to_string(index) + "-" + std::to_string(random() % 100000);
    if (!client.post(request::accountCreate(result.nickname), reply, {"0"})) return;
    const auto created = parseAccountCreated(reply);
    if (!created) return;
    result.account = std::make_unique<Account>(created->account);
    const Account& account = *result.account;
    const RankData party = partyOf(random);
    client.post(request::myInfoModify(account, encodeRankData(party), encodeSaveData(unitsOf(party))), reply,
                {"0"});

    std::vector<std::string> known = {result.nickname};
    while (Clock::now() < end) {
        const unsigned roll = random() % 100;
        if (roll < 30) {
            client.post(request::myInfoGet(account), reply, {"0"});
        } else if (roll < 50) {
            const bool best = random() % 2 == 0;
            const auto list = best ? request::rankListOfBest()
                                   : request::rankListFull(1 + static_cast<std::int32_t>(random() % 4) * 25);
            if (client.post(list, reply, {"0"})) {
                if (const auto rows = parseRankList(reply)) {
                    for (const auto& row : rows->rows) known.push_back(row.nickname);
                }
                if (known.size() > 200) known.erase(known.begin() + 1, known.begin() + 100);
            }
        } else if (roll < 60) {
            client.post(request::playerInfoGet(known[random() % known.size()]), reply, {"0"});
        } else if (roll < 70) {
            client.post(request::battleHistoryList(account), reply, {"0"});
        } else if (roll < 75) {
            client.post(request::myInfoModify(account, encodeRankData(party), encodeSaveData(unitsOf(party))),
                        reply, {"0"});
        } else {
            if (!client.post(request::battleStart(account), reply, {"0"})) continue;
            const auto opponent = parsePlayerInfo(reply);
            if (!opponent) continue;
            const bool won = random() % 2 == 0;
            const auto end = request::battleEndModify(account, won ? BattleResult::Won : BattleResult::Lost,
                                                      opponent->nickname, 0, 0, 0);
            if (client.post(end, reply, {"0"})) ++(won ? result.wonEnds : result.lostEnds);
            // Now and then the end again, as a retrying client would: it must
            // not count twice.
            if (random() % 5 == 0 && client.post(end, reply, {"0", "102"}) && readError(reply) == "0") {
                ++result.repeatedEndsAccepted;
            }
        }
    }
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--clients") {
            options.clients = std::atoi(argv[i + 1]);
        } else if (flag == "--seconds") {
            options.seconds = std::atoi(argv[i + 1]);
        } else if (flag == "--hostile") {
            options.hostile = std::atoi(argv[i + 1]);
        } else if (flag == "--address") {
            options.address = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.clients > 0 && options.seconds > 0 && options.hostile >= 0
        && (options.address.empty() || isValidBaseAddress(options.address));
}

double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(fraction * static_cast<double>(sorted.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: ranking_load [--clients N] [--seconds S] [--hostile N] [--address http://host:port/]\n");
        return 2;
    }

    std::unique_ptr<ranking::server::RankingServer> server;
    std::filesystem::path folder;
    std::string address = options.address;
    if (address.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ranking-load-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return 1;
        folder = pattern;
        ranking::server::ServerOptions serverOptions;
        serverOptions.databasePath = (folder / "ranking.db").string();
        serverOptions.logRequests = false;
        // The run measures the server's work, not the game's pace: every
        // client registers from this machine's one address and plays a
        // match every few requests, far faster than entries and battles
        // allow, so those rules are set aside here (the tests hold them).
        serverOptions.service.registrationsPerHour = 1'000'000;
        serverOptions.service.entrySeconds = 0;
        serverOptions.service.shortestMatch = 0;
        std::string error;
        if (!ranking::server::seedOpponents(serverOptions.databasePath, 50, 1, error)
            || !(server = ranking::server::RankingServer::start(serverOptions, error))) {
            std::fprintf(stderr, "ranking_load: %s\n", error.c_str());
            return 1;
        }
        address = server->firstAddress();
    }

    // The first request, then everything below the base it hands out.
    httplib::Client first(address.substr(0, address.find('/', address.find("://") + 3)));
    const auto info = first.Post("/server_info_get", "", "application/x-www-form-urlencoded");
    rapidjson::Document infoJson;
    std::optional<ServerInfo> serverInfo;
    if (info && parseJsonObject(info->body, infoJson)) serverInfo = parseServerInfo(infoJson);
    if (!serverInfo || serverInfo->closed) {
        std::fprintf(stderr, "ranking_load: no open server at %s\n", address.c_str());
        return 1;
    }
    const std::string& base = serverInfo->baseAddress;
    const auto hostStart = base.find("://") + 3;
    const auto pathStart = base.find('/', hostStart);
    const std::string hostPort = base.substr(hostStart, pathStart - hostStart);
    const auto colon = hostPort.rfind(':');
    const std::string host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
    const int port = colon == std::string::npos ? 80 : std::atoi(hostPort.c_str() + colon + 1);
    const std::string basePath = base.substr(pathStart);

    std::unique_ptr<load::HostileClients> hostile;
    if (options.hostile > 0) {
        hostile = std::make_unique<load::HostileClients>(port, basePath, options.hostile);
        hostile->start();
    }
    if (FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, loadavg)) std::printf("load average at the start: %s", line);
        std::fclose(loadavg);
    }

    std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < options.clients; ++i) {
        threads.emplace_back(runClient, i, host, port, basePath, end,
                             std::ref(results[static_cast<std::size_t>(i)]));
    }
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    load::HostileReport hostileReport;
    if (hostile) hostileReport = hostile->stop();

    // The books: each client's totals are its own ends plus what others'
    // ends counted against its party; over everyone, each recorded match
    // counts two results.
    ClientResult audit;
    Client checker(host, port, basePath, audit);
    rapidjson::Document reply;
    long ends = 0;
    long mismatches = 0;
    long repeated = 0;
    long failures = 0;
    std::vector<double> latencies;
    for (const auto& result : results) {
        ends += result.wonEnds + result.lostEnds;
        repeated += result.repeatedEndsAccepted;
        failures += result.failures;
        latencies.insert(latencies.end(), result.latenciesMs.begin(), result.latenciesMs.end());
        if (!result.firstFailure.empty())
            std::fprintf(stderr, "first failure: %s\n", result.firstFailure.c_str());
        if (!result.account || !checker.post(request::myInfoGet(*result.account), reply, {"0"})) continue;
        const auto mine = parseMyInfo(reply);
        if (!mine || mine->win != result.wonEnds + mine->awayWin
            || mine->defeat != result.lostEnds + mine->awayDefeat) {
            ++mismatches;
        }
    }
    long resultsCounted = 0;
    for (std::int32_t first = 1;; first += 100) {
        const std::string body = R"({"first_rank":")" + std::to_string(first) + R"(","count":"100"})";
        const auto page = request::rankListFull(first);
        if (!checker.post(ArenaRequest {page.command, page.tag, body}, reply, {"0"})) break;
        const auto rows = parseRankList(reply);
        if (!rows || rows->ended) break;
        for (const auto& row : rows->rows) resultsCounted += row.win + row.defeat;
    }

    std::sort(latencies.begin(), latencies.end());
    std::printf("clients %d, %.1f s: %zu requests, %.0f requests/s\n", options.clients, elapsed,
                latencies.size(), static_cast<double>(latencies.size()) / elapsed);
    std::printf("latency ms: p50 %.2f, p99 %.2f, max %.2f\n", percentile(latencies, 0.5),
                percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());
    std::printf("failed requests: %ld\n", failures + audit.failures);
    std::printf("match results: %ld recorded, %ld counted on both sides (expected %ld), %ld repeated ends "
                "accepted, %ld players whose totals disagree\n",
                ends, resultsCounted, 2 * ends, repeated, mismatches);

    if (hostile) {
        std::printf("hostile: %ld slow or idle connections held at the end (%ld reopened after the server "
                    "closed them); %ld oversized bodies sent, %ld refused with 413\n",
                    hostileReport.held, hostileReport.reopened, hostileReport.oversizedSent,
                    hostileReport.oversizedRefused);
    }

    server.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    const bool sound = failures + audit.failures == 0 && repeated == 0 && mismatches == 0
        && (!options.address.empty() || resultsCounted == 2 * ends)
        && hostileReport.oversizedRefused == hostileReport.oversizedSent;
    std::printf("%s\n", sound ? "OK: no failed request, no lost or doubled match result" : "FAILED");
    return sound ? 0 : 1;
}
