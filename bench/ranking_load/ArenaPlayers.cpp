#include "ArenaPlayers.h"

#include <pthread.h>

#include <optional>
#include <random>

#include "server/protocol/Commands.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/Replies.h"

namespace ranking::load {

namespace {

using namespace std::chrono_literals;

// The server's rules, as the game keeps them: a match ends no sooner than
// 8 s after it starts (a little more here: the server counts whole
// seconds), and an account starts with 8 entries, one back each 600 s.
constexpr auto kShortestMatch = 8050ms;
constexpr int kEntries = 8;
constexpr auto kEntryBack = std::chrono::seconds(600);
constexpr int kRegistrationsPerHour = 10;
// Loopback block of the players' own addresses (127.1.x.y), each player in
// a /24 of its own: they register at the same moment, and a network takes
// only a share of a second's registrations.
constexpr int kAddressBlock = 1;

struct OpenMatch
{
    std::string opponent;
    Clock::time_point endsAt;
};

class Player
{
public:
    Player(int index, const PlayOptions& options, PlayerReport& report)
        : index_(index), options_(options), report_(report),
          client_(options.target, spreadLoopbackAddress(kAddressBlock, index), report.latencies),
          random_(static_cast<unsigned>(index) * 7919u + 1u), party_(partyOf(random_))
    {}

    ~Player()
    {
        report_.failures = client_.failures();
        report_.closedUnanswered = client_.closedUnanswered();
        report_.firstFailure = client_.firstFailure();
    }

    void play()
    {
        if (!registerAccount()) return;
        while (Clock::now() < options_.end) {
            if (match_ && Clock::now() >= match_->endsAt) {
                endMatch();
                continue;
            }
            // A player in a match goes on looking around until it ends.
            const unsigned roll = random_() % (match_ ? 75 : 100);
            if (roll < 30) {
                client_.post(request::myInfoGet(account()), reply_, {"0"});
            } else if (roll < 50) {
                readRanking();
            } else if (roll < 60) {
                client_.post(request::playerInfoGet(known_[random_() % known_.size()]), reply_, {"0"});
            } else if (roll < 70) {
                client_.post(request::battleHistoryList(account()), reply_, {"0"});
            } else if (roll < 75) {
                upload();
            } else {
                startMatch();
            }
        }
    }

private:
    const Account& account() const { return report_.accounts.back().account; }

    bool registerAccount()
    {
        if (registrations_ >= kRegistrationsPerHour) return false;
        const std::string nickname
            = "L" + options_.runTag + "-" + std::to_string(index_) + "-" + std::to_string(registrations_++);
        if (!client_.post(request::accountCreate(nickname), reply_, {"0"})) return false;
        const auto created = parseAccountCreated(reply_);
        if (!created) return false;
        report_.accounts.push_back({created->account, nickname, 0, 0});
        known_.push_back(nickname);
        entries_ = kEntries;
        return upload();
    }

    bool upload()
    {
        return client_.post(
            request::myInfoModify(account(), encodeRankData(party_), encodeSaveData(unitsOf(party_))), reply_,
            {"0"});
    }

    void readRanking()
    {
        const bool best = random_() % 2 == 0;
        const auto first
            = 1
            + static_cast<std::int32_t>(
                  random_() % static_cast<std::uint64_t>(std::max<std::int64_t>(options_.rankedPlayers, 1)));
        if (!client_.post(best ? request::rankListOfBest() : request::rankListFull(first), reply_, {"0"}))
            return;
        const auto rows = parseRankList(reply_);
        if (!rows) return;
        for (const auto& row : rows->rows) known_.push_back(row.nickname);
        if (known_.size() > 200) known_.erase(known_.begin() + 1, known_.begin() + 100);
    }

    // One entry is spent per start; they come back one each 600 s, from
    // the first spent of a full stock.
    bool takeEntry()
    {
        const auto now = Clock::now();
        if (entries_ < kEntries) {
            const auto back = static_cast<int>((now - refillFrom_) / kEntryBack);
            entries_ = std::min(kEntries, entries_ + back);
            refillFrom_ += back * kEntryBack;
        }
        if (entries_ == 0) return false;
        if (entries_ == kEntries) refillFrom_ = now;
        --entries_;
        return true;
    }

    void startMatch()
    {
        // An account out of entries gives way to a new one, while the
        // address may register more.
        if (!takeEntry() && !(registerAccount() && takeEntry())) {
            client_.post(request::myInfoGet(account()), reply_, {"0"});
            return;
        }
        if (!client_.post(request::battleStart(account()), reply_, {"0"})) return;
        const auto opponent = parsePlayerInfo(reply_);
        if (!opponent) return;
        Defender& defender = report_.defenders[opponent->nickname];
        if (opponent->win + opponent->defeat
            < defender.firstWin + static_cast<std::int64_t>(defender.firstDefeat)) {
            defender.firstWin = opponent->win;
            defender.firstDefeat = opponent->defeat;
        }
        match_ = OpenMatch {opponent->nickname, Clock::now() + kShortestMatch};
    }

    void endMatch()
    {
        const bool won = random_() % 2 == 0;
        const auto end = request::battleEndModify(account(), won ? BattleResult::Won : BattleResult::Lost,
                                                  match_->opponent, 0, 0, 0);
        if (client_.post(end, reply_, {"0"})) {
            PlayedAccount& mine = report_.accounts.back();
            Defender& defender = report_.defenders[match_->opponent];
            ++(won ? mine.won : mine.lost);
            ++(won ? defender.defeats : defender.wins);
            ++report_.matches;
            // Now and then the end again, as a client that missed the reply
            // would send it: it must not count twice.
            if (random_() % 5 == 0 && client_.post(end, reply_, {"0", "102"}) && readError(reply_) == "0") {
                ++report_.repeatedEndsAccepted;
            }
        }
        match_.reset();
    }

    const int index_;
    const PlayOptions& options_;
    PlayerReport& report_;
    ArenaClient client_;
    std::mt19937 random_;
    const RankData party_;
    rapidjson::Document reply_;
    std::vector<std::string> known_;
    std::optional<OpenMatch> match_;
    int registrations_ = 0;
    int entries_ = 0;
    Clock::time_point refillFrom_ = Clock::now();
};

} // namespace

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

void playArena(int index, const PlayOptions& options, PlayerReport& report)
{
    // Named, so that a profile tells the clients' time from the server's.
    pthread_setname_np(pthread_self(), "load-player");
    Player(index, options, report).play();
}

} // namespace ranking::load
