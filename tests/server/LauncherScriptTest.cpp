// The launcher script that starts a server for the game: it prints the
// address of a server that answers, and the process id it leaves stops it.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <httplib.h>

#include "ServerTestSupport.h"
#include "server/protocol/Account.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {
namespace {

TEST_F(RankingServerTest, LauncherScriptPrintsTheAddressOfAServingServer)
{
    const std::filesystem::path executable = RANKING_SERVER_EXECUTABLE;
    const std::string pidFile = (folder_ / "launched.pid").string();
    // The log on its own (another disk, as an operator would put it).
    const std::filesystem::path log = folder_ / "logs" / "ranking.log";
    const std::string command = std::string(RANKING_SERVER_SCRIPT) + " --build "
        + executable.parent_path().parent_path().string() + " --database "
        + (folder_ / "launched" / "ranking.db").string() + " --log " + log.string() + " --pid-file "
        + pidFile;
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    char line[256] = {};
    const bool printed = std::fgets(line, sizeof line, output) != nullptr;
    ASSERT_EQ(::pclose(output), 0);
    ASSERT_TRUE(printed);
    std::string address(line);
    if (!address.empty() && address.back() == '\n') address.pop_back();
    EXPECT_TRUE(isValidBaseAddress(address)) << address;
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;

    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    rapidjson::Document json;
    {
        httplib::Client client("127.0.0.1", std::stoi(address.substr(17)));
        const auto reply = client.Post("/server_info_get", "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        ASSERT_TRUE(parseJsonObject(reply->body, json));
    }
    const auto info = parseServerInfo(json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->baseAddress, address);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(::kill(pid, 0), 0) << "the launched server did not stop";

    std::ifstream written(log);
    const std::string lines((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("ostrevan-server: serving " + address), std::string::npos) << lines;
    EXPECT_NE(lines.find("stopping on signal"), std::string::npos) << lines;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "launched" / "ranking-server.log"));
}

} // namespace
} // namespace ranking::server::test
