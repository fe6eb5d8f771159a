/*
 * Runs the console's commands without a network or a window. A test calls a command's handler with
 * one end of a socket pair and reads the answer from the other, while a recording view takes the
 * touches. Some handlers answer or act at once and others leave work for the main thread, which
 * runMainThread carries out, so several tests check the state both before and after it. The upload
 * tests add a temporary writable folder and judge a command by its reply and by the files it
 * leaves.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ember/2d/console/ConsoleCommands.h"
#include "ember/2d/console/ConsoleProtocol.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Console.h"
#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"
#include "ember/base/Version.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/GLView.h"
#include "ember/platform/TempDir.h"

namespace ember {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A connected pair of sockets: the handler's end and the client's.
class Connection
{
public:
    // The ends start at -1, so after a failed socketpair the destructor has nothing to close. The
    // failure is reported with EXPECT because the fatal form cannot be used in a constructor.
    Connection()
    {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        server = fds[0];
        client = fds[1];
    }
    ~Connection()
    {
        if (server >= 0) ::close(server);
        if (client >= 0) ::close(client);
    }
    // What the client sends, then the end of its input.
    void clientSends(const std::string& text)
    {
        // The whole text goes into the socket's buffer before a handler runs on the same thread.
        // Closing the write side afterwards lets a handler that reads on see the end of the input
        // and not wait forever.
        EXPECT_EQ(::write(client, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::shutdown(client, SHUT_WR);
    }
    // Everything the handler sent so far.
    std::string received()
    {
        // Reads without waiting: an empty socket gives -1 and a closed one 0, and both end the
        // loop. What was read is gone from the socket, so a later call returns just the text sent
        // since.
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count <= 0) break;
            text.append(buffer, static_cast<size_t>(count));
        }
        return text;
    }

    int server = -1;
    int client = -1;
};

// A view without a surface that records the touches it is handed.
class TouchRecordingView : public GLView
{
public:
    // The pool owns the view, so a test either hands it to the director or uses it before the pool
    // is cleared.
    static TouchRecordingView* create()
    {
        auto* view = new TouchRecordingView();
        view->setFrameSize(960, 640);
        view->autorelease();
        return view;
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void pollEvents() override {}
    void setIMEKeyboardState(bool) override {}
    // The touch handlers replace those of the base class and do not call them, so touches are
    // recorded with the coordinates they were given and go no further.
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override { record('b', num, ids, xs, ys); }
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) override { record('m', num, ids, xs, ys); }
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override { record('e', num, ids, xs, ys); }

    // The phase is 'b' for begin, 'm' for move and 'e' for end.
    struct Touch
    {
        char phase;
        intptr_t id;
        float x, y;
    };
    std::vector<Touch> touches;

private:
    void record(char phase, int num, intptr_t ids[], float xs[], float ys[])
    {
        // A call may carry several touches, and each gets an entry of its own, in the order given.
        for (int i = 0; i < num; ++i) touches.push_back({phase, ids[i], xs[i], ys[i]});
    }
};

// Each test starts from a new director and so from a new command table, and commands replaced by
// one test do not reach the next.
class ConsoleCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        commands = director->getConsoleCommands();
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        // The director goes first. A view created in the test can still have its pool reference at
        // this point, and loses it with the clearing below.
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs a command as a client's line would: the command's handler with
    // the text after its word, or a sub-command's with the text from its word.
    void run(int fd, const std::string& name, const std::string& args = "", const std::string& sub = "")
    {
        // An empty sub name selects the command itself, so a sub-command whose name is empty
        // cannot be reached this way and has to be fetched from the table.
        const ConsoleCommands::Command* command =
            sub.empty() ? commands->getCommand(name) : commands->getSubCommand(name, sub);
        ASSERT_NE(command, nullptr) << name << " " << sub;
        ASSERT_TRUE(command->callback) << name << " " << sub;
        command->callback(fd, args);
    }
    // Work that handlers queued for the main thread is done in this update. The elapsed time of 0
    // keeps timers from advancing.
    void runMainThread() { director->getScheduler()->update(0.0f); }

    Director* director = nullptr;
    ConsoleCommands* commands = nullptr;
};

TEST_F(ConsoleCommandsTest, TheTableHoldsTheFifteenCommandsInNameOrder)
{
    std::vector<std::string> names;
    for (const auto& [name, command] : commands->getCommands()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"allocator", "config", "debugmsg", "director", "exit", "fileutils",
                                               "fps", "help", "projection", "resolution", "scenegraph", "texture",
                                               "touch", "upload", "version"}));
    // One row for each command with sub-commands. The empty string for resolution is a real entry
    // under an empty name, not a lack of entries.
    struct Sub
    {
        const char* command;
        std::vector<std::string> subs;
    } subs[] = {{"debugmsg", {"off", "on"}},
                {"director", {"end", "pause", "resume", "start", "stop"}},
                {"fileutils", {"flush"}},
                {"fps", {"off", "on"}},
                {"projection", {"2d", "3d"}},
                {"resolution", {""}},
                {"texture", {"flush"}},
                {"touch", {"swipe", "tap"}}};
    for (const Sub& sub : subs) {
        std::vector<std::string> found;
        for (const auto& [name, command] : commands->getCommand(sub.command)->subCommands) found.push_back(name);
        EXPECT_EQ(found, sub.subs) << sub.command;
    }
    EXPECT_EQ(commands->getCommand("texture")->help, "Flush or print the TextureCache info. Args: [-h | help | flush | ] ");
    // Touch has no handler of its own and works through its sub-commands alone.
    EXPECT_FALSE(commands->getCommand("touch")->callback);
}

TEST_F(ConsoleCommandsTest, AddingReplacesAndSubCommandsNeedTheirCommand)
{
    int calls = 0;
    // The new entry takes the place of the old one with its help text and handler. The handler
    // refers to the local counter, so it may be called during this test only.
    commands->addCommand({"version", "mine", [&](int, const std::string&) { ++calls; }, {}});
    run(-1, "version");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(commands->getCommand("version")->help, "mine");
    // A sub-command for an unknown command is dropped, and the command is not created for it.
    commands->addSubCommand("nothing", {"x", "y", {}, {}});
    EXPECT_EQ(commands->getCommand("nothing"), nullptr);
    commands->addSubCommand("version", {"x", "y", {}, {}});
    EXPECT_NE(commands->getSubCommand("version", "x"), nullptr);
}

TEST_F(ConsoleCommandsTest, SendToConsoleNeverSendsThePromptAlone)
{
    Connection connection;
    testing::internal::CaptureStderr();
    // A buffer that is exactly the prompt is refused with an error and a count of 0. One that
    // merely begins with it, like the three characters below, is sent in full.
    EXPECT_EQ(console::sendToConsole(connection.server, "> ", 2, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad parameter error: a buffer is the prompt string.\n");
    EXPECT_EQ(console::sendToConsole(connection.server, "> x", 3, 0), 3);
    EXPECT_EQ(console::sendToConsole(connection.server, "", 0, 0), 0);
    const std::string large(1300, 'z');
    EXPECT_EQ(console::sendToConsole(connection.server, large.data(), large.size(), 0), 1300);
    console::sendPrompt(connection.server);
    // One comparison covers all the calls: the refused and the empty buffer added nothing, the
    // long text arrived whole and in order, and sendPrompt is the way to get the prompt out.
    EXPECT_EQ(connection.received(), "> x" + large + "> ");
}

TEST_F(ConsoleCommandsTest, HelpLinesAlignOnTabs)
{
    struct Case
    {
        size_t nameLength;
        // With tab stops every 8 columns, the help text starts at column 32. A name of 7 letters
        // after the leading tab ends at column 15 and needs three tabs, one of 8 ends at 16 and
        // needs two. From 24 letters on there is no room left, and the text follows the name
        // directly.
        size_t tabs;
    } cases[] = {{1, 3}, {7, 3}, {8, 2}, {15, 2}, {16, 1}, {23, 1}, {24, 0}, {40, 0}};
    for (const Case& c : cases) {
        Connection connection;
        const std::string name(c.nameLength, 'n');
        console::sendHelpLine(connection.server, name, "does things");
        EXPECT_EQ(connection.received(), "\t" + name + std::string(c.tabs, '\t') + "does things\n") << c.nameLength;
    }
    Connection connection;
    run(connection.server, "help");
    const std::string help = connection.received();
    // Searching backwards from position 0 can match at the start only, so this is a test of how
    // the text begins.
    EXPECT_EQ(help.rfind("\nAvailable commands:\n\tallocator\t\tDisplay allocator", 0), 0u) << help;
    EXPECT_NE(help.find("\tversion\t\t\tprint version string \n"), std::string::npos);
}

TEST_F(ConsoleCommandsTest, ArgumentTextsSplitAndNumbersAreWhole)
{
    // A separator at the end adds no empty piece, but two in a row give an empty one between them,
    // so a doubled blank changes the number of arguments.
    EXPECT_EQ(console::split("touch tap 1 2", ' ').size(), 4u);
    EXPECT_TRUE(console::split("", ' ').empty());
    EXPECT_EQ(console::split("a b ", ' '), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(console::split("a  b", ' '), (std::vector<std::string>{"a", "", "b"}));

    struct Case
    {
        const char* text;
        // The whole text has to be the number: a blank on either side or a trailing letter spoils
        // it, while a sign, a fraction or an exponent is fine.
        bool number;
    } cases[] = {{"12.5", true}, {"-3", true}, {"1e3", true}, {" 12", false}, {"12a", false}, {"", false}, {"12 ", false}};
    for (const Case& c : cases) EXPECT_EQ(console::isFloat(c.text), c.number) << '"' << c.text << '"';
}

TEST_F(ConsoleCommandsTest, ReadLineStopsAtTheNewlineTheLengthOrTheEnd)
{
    Connection connection;
    connection.clientSends("abcdefg\nxy");
    char buffer[8];
    bool more = false;
    // The limit of 4 is reached before a newline, so the flag says that the line goes on. The next
    // call returns the remaining "efg", counted without its newline, and clears the flag.
    EXPECT_EQ(console::readLine(connection.server, buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    // The length is given because the four characters fill the limit and no terminator can be
    // relied on.
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(console::readLine(connection.server, buffer, 8, &more), 3);
    EXPECT_FALSE(more);
    // Text that ends without a newline does not count as a line, so 0 is returned although two
    // characters were left.
    EXPECT_EQ(console::readLine(connection.server, buffer, 8, &more), 0); // "xy", then the end
}

TEST_F(ConsoleCommandsTest, SimpleCommandsAnswerAtOnce)
{
    struct Case
    {
        const char* command;
        std::string answer;
    } cases[] = {
        {"allocator",
         "allocator diagnostics not available. EM_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in emConfig.h\n"},
        {"debugmsg", "Debug message is: off\n"},
        {"fps", "FPS is: off\n"},
        {"projection", "Current projection: 3d\n"},
        {"version", std::string(emberVersion()) + "\n"},
    };
    // The answers are read without a main thread step and carry no prompt. Each case has its own
    // connection, so no answer can mix with the one before.
    for (const Case& c : cases) {
        Connection connection;
        run(connection.server, c.command);
        EXPECT_EQ(connection.received(), c.answer) << c.command;
    }
}

TEST_F(ConsoleCommandsTest, SubCommandsSwitchTheConsoleAndTheDirector)
{
    Connection connection;
    // A sub-command's handler receives the text from its own word on, which is why the word
    // appears both as argument and as name.
    run(connection.server, "debugmsg", "on", "on");
    EXPECT_TRUE(director->getConsole()->isSendingDebugStrings());
    run(connection.server, "debugmsg", "off", "off");
    EXPECT_FALSE(director->getConsole()->isSendingDebugStrings());

    // The director's own state changes on the main thread's next frame.
    director->setOpenGLView(TouchRecordingView::create());
    run(connection.server, "fps", "on", "on");
    // Still unchanged right after the command, which shows that the handler queued the switch and
    // did not make it itself.
    EXPECT_FALSE(director->isDisplayStats());
    runMainThread();
    EXPECT_TRUE(director->isDisplayStats());
    run(connection.server, "projection", "2d", "2d");
    runMainThread();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    run(connection.server, "director", "pause", "pause");
    runMainThread();
    EXPECT_TRUE(director->isPaused());
    run(connection.server, "director", "resume", "resume");
    // Resume is visible without a main thread step, as start is further down, while pause and stop
    // are followed by one before they are checked.
    EXPECT_FALSE(director->isPaused());
    run(connection.server, "director", "stop", "stop");
    runMainThread();
    EXPECT_FALSE(director->isValid());
    run(connection.server, "director", "start", "start");
    EXPECT_TRUE(director->isValid());
}

TEST_F(ConsoleCommandsTest, ReportsGoOutOnTheMainThreadWithThePrompt)
{
    Connection connection;
    run(connection.server, "scenegraph");
    // Nothing is sent until the main thread has run, because the report is built there.
    EXPECT_EQ(connection.received(), "");
    runMainThread();
    // No scene is running, so the count is 0. The prompt follows the report in the same output.
    EXPECT_EQ(connection.received(), "\nTotal Nodes: 0\n> ");

    FileUtils::getInstance()->fullPathForFilename("nothing-here.png");
    // The listing names the writable folder, which asking for makes: a
    // folder of the test's own, never one in the home folder.
    TempDir writable;
    FileUtils::getInstance()->setWritablePath(writable.path() + "/");
    run(connection.server, "fileutils");
    runMainThread();
    const std::string files = connection.received();
    FileUtils::getInstance()->setWritablePath("");
    EXPECT_NE(files.find("\nSearch Paths:\n"), std::string::npos);
    EXPECT_NE(files.find("\nWritable Path:\n" + writable.path() + "/\n"), std::string::npos);
    EXPECT_NE(files.find("\nFull Path Cache:\n"), std::string::npos);
    EXPECT_EQ(files.substr(files.size() - 2), "> ");

    // The sub-command with the empty name.
    commands->getSubCommand("resolution", "")->callback(connection.server, "");
    // This answer is there without a main thread step. No view has been set in this test, so the
    // window measures 0 by 0.
    const std::string window = connection.received();
    EXPECT_EQ(window.rfind("Window Size:\n\t0 x 0 (points)\n", 0), 0u) << window;
}

TEST_F(ConsoleCommandsTest, TouchesReachTheViewInOrder)
{
    auto* view = TouchRecordingView::create();
    director->setOpenGLView(view);
    Connection connection;

    run(connection.server, "touch", "tap 12.5 30", "tap");
    runMainThread();
    // A tap is a begin and an end at the same point. Both must carry the same id, or the end would
    // not belong to the touch that began.
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, 'b');
    EXPECT_EQ(view->touches[1].phase, 'e');
    EXPECT_EQ(view->touches[0].id, view->touches[1].id);
    EXPECT_FLOAT_EQ(view->touches[1].x, 12.5f);
    EXPECT_FLOAT_EQ(view->touches[1].y, 30.0f);

    view->touches.clear();
    run(connection.server, "touch", "swipe 0 0 10 2", "swipe");
    runMainThread();
    ASSERT_EQ(view->touches.size(), 11u); // a begin, nine moves, an end
    EXPECT_EQ(view->touches.front().phase, 'b');
    EXPECT_EQ(view->touches[5].phase, 'm');
    EXPECT_EQ(view->touches.back().phase, 'e');
    EXPECT_FLOAT_EQ(view->touches.back().x, 10.0f);
    EXPECT_FLOAT_EQ(view->touches.back().y, 2.0f);

    // Refused: the wrong count, a word for a number, the command word still
    // in front, a swipe no screen holds.
    view->touches.clear();
    for (const char* args : {"tap 1", "tap 1 x", "touch tap 1 2", "swipe 0 0 1e30 0", "swipe 0 0 nan 0"}) {
        // The sub-command is chosen by the first word, and anything but "swipe" goes to tap. So
        // "touch tap 1 2" reaches the tap handler with four words, where it expects three.
        const std::string sub = std::string(args).substr(0, std::string(args).find(' ')) == "swipe" ? "swipe" : "tap";
        run(connection.server, "touch", args, sub);
        // A refusal is answered at once, before anything is queued.
        EXPECT_EQ(connection.received(), "touch: invalid arguments.\n") << args;
    }
    // Lets the main thread run, so that a touch queued in spite of the refusal would show up.
    runMainThread();
    EXPECT_TRUE(view->touches.empty());
}

TEST_F(ConsoleCommandsTest, SwipesStepAlongTheLongerAxis)
{
    // The swipe advances one unit at a time along x, from 1 to 9. The end point is not among the
    // moves, since the end touch reports it.
    const std::vector<Vec2> moves = ConsoleCommands::swipeMoves(Vec2(0, 0), Vec2(10, 2));
    ASSERT_EQ(moves.size(), 9u);
    EXPECT_FLOAT_EQ(moves[0].x, 1.0f);
    // The step across is the whole distance of 2 divided by what is left along x: 2 / 10 at first,
    // then 2 / 9, which is added to the 0.2 already covered.
    EXPECT_FLOAT_EQ(moves[0].y, 0.2f);
    EXPECT_FLOAT_EQ(moves[1].y, 0.2f + 2.0f / 9.0f); // the step grows as the distance shrinks
    // The same rule along y and downwards: y falls from 10 to 9 with the first step, and x stays
    // at 5 because there is no distance to cover on that axis.
    const std::vector<Vec2> up = ConsoleCommands::swipeMoves(Vec2(5, 10), Vec2(5, 0));
    ASSERT_EQ(up.size(), 9u);
    EXPECT_FLOAT_EQ(up[0].x, 5.0f);
    EXPECT_FLOAT_EQ(up[0].y, 9.0f);
    // With a longer side of 1 there is no whole step between the two ends, so the swipe has no
    // moves.
    EXPECT_TRUE(ConsoleCommands::swipeMoves(Vec2(0, 0), Vec2(1, 1)).empty());
}

// Points the writable path at a temporary folder. The command table exists before the path is set,
// which works because the table asks for the folder at its first upload.
class ConsoleUploadTest : public ConsoleCommandsTest
{
protected:
    void SetUp() override
    {
        ConsoleCommandsTest::SetUp();
        ASSERT_FALSE(folder.path().empty());
        FileUtils::getInstance()->setWritablePath(folder.path() + "/");
    }
    void TearDown() override
    {
        // The path is reset before the folder is removed, which happens with the fixture's members
        // after TearDown.
        FileUtils::getInstance()->setWritablePath("");
        ConsoleCommandsTest::TearDown();
    }

    // The reply to an upload of `line`.
    std::string upload(const std::string& line)
    {
        // The file name and the data come through the socket, not through the argument text, so
        // the line has to be sent before the handler runs.
        Connection connection;
        connection.clientSends(line);
        run(connection.server, "upload", "");
        return connection.received();
    }
    std::vector<std::string> folderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to be comparable with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir folder;
};

TEST_F(ConsoleUploadTest, WritesTheDecodedFileIntoTheWritableFolder)
{
    // The line holds the name, a blank and the Base64 data. A successful upload sends no reply at
    // all.
    EXPECT_EQ(upload("notes.txt aGVsbG8gd29ybGQ=\n"), "");
    EXPECT_EQ(readFile(folder.file("notes.txt")), "hello world");
    // A name and a blank without data is a valid upload and makes an empty file.
    EXPECT_EQ(upload("empty.bin \n"), "");
    EXPECT_EQ(readFile(folder.file("empty.bin")), "");
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"empty.bin", "notes.txt"}));
}

TEST_F(ConsoleUploadTest, NamesThatLeadElsewhereAreRefused)
{
    writeFile(folder.file("kept.txt"), "precious");
    // The names cover a parent folder, an absolute path, both kinds of slash, a drive-like colon,
    // the two dot entries, an empty name and a control character.
    for (const char* line : {"../escape.txt aGk=\n", "/etc/passwd aGk=\n", "a\\b aGk=\n", "c:x aGk=\n", ".. aGk=\n",
                             ". aGk=\n", " aGk=\n", "tab\tbed aGk=\n", "../kept.txt aGk=\n"}) {
        EXPECT_EQ(upload(line), "upload: invalid file name!\n") << line;
    }
    // An overlong name gets the same reply as a forbidden one.
    EXPECT_EQ(upload(std::string(512, 'n') + " aGk=\n"), "upload: invalid file name!\n");
    EXPECT_EQ(readFile(folder.file("kept.txt")), "precious");
    // The folder holds just the file from before, so a refused name leaves not even an empty file
    // behind.
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"kept.txt"});
}

// A folder an application protects (its saves, say) takes no upload at all:
// no name of it, present or not, and none of its folders inside.
TEST_F(ConsoleUploadTest, AProtectedFolderTakesNoUpload)
{
    TempDir parent;
    const std::string saves = parent.file("saves");
    std::filesystem::create_directories(saves + "/inside");
    writeFile(saves + "/saveData.sav", "precious");
    ConsoleCommands::protectFolderFromUploads(saves);
    // The folder itself, one inside it, and the same inner folder spelled with a "./" step, which
    // a plain comparison of the texts would miss.
    for (const std::string& target : {saves + "/", saves + "/inside/", saves + "/./inside/"}) {
        FileUtils::getInstance()->setWritablePath(target);
        // A new table for each target, because a table keeps the folder it asked for first and
        // would go on using the previous target.
        ConsoleCommands table(*director->getConsole());
        for (const char* line : {"saveData.sav.previous aGk=\n", "cloudStore.json aGk=\n",
                                 "CachedAchievements.archive aGk=\n", "notes.txt aGk=\n"}) {
            Connection connection;
            connection.clientSends(line);
            // Called on the local table directly, since run() would use the director's.
            table.getCommand("upload")->callback(connection.server, "");
            EXPECT_EQ(connection.received(), "can't create file!\n") << target << " " << line;
        }
    }
    std::vector<std::string> names;
    // Walks the inner folders too, so a file dropped at any depth would appear in the list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(saves)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"inside", "saveData.sav"}));
    EXPECT_EQ(readFile(saves + "/saveData.sav"), "precious");

    // A folder beside it, or one whose name only begins alike, is open.
    FileUtils::getInstance()->setWritablePath(parent.path() + "/saves-other/");
    // The name begins with that of the protected folder, so the check has to compare whole path
    // parts and not just leading characters.
    std::filesystem::create_directories(parent.file("saves-other"));
    {
        ConsoleCommands table(*director->getConsole());
        Connection connection;
        connection.clientSends("notes.txt aGk=\n");
        table.getCommand("upload")->callback(connection.server, "");
        EXPECT_EQ(connection.received(), "");
    }
    // The protection is not tied to a table: it held for each one built above. It is lifted here
    // so that it does not outlast the test.
    ConsoleCommands::unprotectFolderFromUploads(saves);
    // This goes through the director's table, which asks for the writable folder only now and so
    // gets the one set last.
    EXPECT_EQ(upload("open.txt aGk=\n"), "");
}

TEST_F(ConsoleUploadTest, NothingIsReplacedAndDamagedDataLeavesNoFile)
{
    writeFile(folder.file("config.json"), "{}");
    // The refusal is also logged on standard output, which is captured to check that the log names
    // the file.
    testing::internal::CaptureStdout();
    EXPECT_EQ(upload("config.json aGk=\n"), "can't create file!\n");
    // The data starts well and breaks in the middle, so the reply alone is not enough: the listing
    // below shows that no partial file stays behind.
    EXPECT_EQ(upload("half.txt aGVsbG8!!!!d29y\n"), "upload: invalid data!\n");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("upload of config.json refused"), std::string::npos) << log;
    EXPECT_EQ(readFile(folder.file("config.json")), "{}");
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"config.json"});
}

TEST_F(ConsoleUploadTest, TheWritableFolderIsAskedOnceAndKept)
{
    EXPECT_EQ(upload("one.txt aGk=\n"), "");
    TempDir elsewhere;
    FileUtils::getInstance()->setWritablePath(elsewhere.path() + "/");
    // The path was changed after the first upload, but the table still uses the folder it got
    // then, so both files end up side by side.
    EXPECT_EQ(upload("two.txt aGk=\n"), "");
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"one.txt", "two.txt"}));
}

} // namespace
} // namespace ember
