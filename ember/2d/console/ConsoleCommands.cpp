/*
 * Fills a table of named debug commands and carries them out against the running game. The
 * constructor registers everything, and each entry's callback gets a client socket and its
 * argument text. Argument text is taken apart and checked on the calling thread, then work on the
 * scene graph, the GL view or the textures is queued for the main thread. A queued report sends
 * its own prompt as its last step. Taps and swipes become a run of queued touch events that share
 * one id held in the table.
 */
#include "ember/2d/console/ConsoleCommands.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/2d/console/ConsoleProtocol.h"
#include "ember/base/Console.h"
#include "ember/2d/Director.h"
#include "ember/base/RandomHelper.h"
#include "ember/base/Scheduler.h"
#include "ember/base/Utils.h"
#include "ember/base/Version.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/GLView.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

using console::sendPrintf;
using console::sendPrompt;

namespace {

// Passed through queueTouch as a plain int; there, a value that is neither begin nor move is
// delivered as an end.
enum TouchPhase
{
    kTouchBegin,
    kTouchMove,
    kTouchEnd
};

// Handlers that touch the director, the GL view, textures or the scene graph
// leave their work to the main thread's next frame.
void onMainThread(std::function<void()> work)
{
    // The work runs after the handler has returned, so a lambda handed in must hold copies of what
    // it needs; a reference to the handler's argument text could dangle by then.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(work));
}

// Caps what one swipe can queue: at the full 65536 points swipeMoves yields 65535 moves, plus a
// begin and an end. At this size a float still changes when 1 is subtracted, which the loops in
// swipeMoves need in order to finish.
constexpr float kMaxSwipeDistance = 65536.0f;

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// One step of `step` from `value` towards `target`; none when they start equal.
float stepTowards(float value, float start, float target, float step)
{
    // The direction comes from start and target, not from the current value, so it stays the same
    // for the whole swipe. Equal start and target leave that axis untouched.
    if (start == target) return value;
    return start < target ? value + step : value - step;
}

} // namespace

ConsoleCommands::ConsoleCommands(Console& console)
    : _console(console)
{
    // Many of the registered callbacks capture this. The table has to outlive them, and a copied
    // table would still call into the one it was copied from.
    registerCommands();
}

void ConsoleCommands::addCommand(const Command& command)
{
    _commands[command.name] = command;
}

void ConsoleCommands::addSubCommand(const std::string& commandName, const Command& subCommand)
{
    const auto found = _commands.find(commandName);
    if (found == _commands.end()) return;
    found->second.subCommands[subCommand.name] = subCommand;
}

const ConsoleCommands::Command* ConsoleCommands::getCommand(const std::string& name) const
{
    const auto found = _commands.find(name);
    // The pointer leads into the map itself. It survives the adding of other commands, but
    // registering the same name again overwrites the command it points to.
    return found == _commands.end() ? nullptr : &found->second;
}

const ConsoleCommands::Command* ConsoleCommands::getSubCommand(const std::string& name,
                                                               const std::string& subName) const
{
    const Command* command = getCommand(name);
    if (!command) return nullptr;
    const auto found = command->subCommands.find(subName);
    return found == command->subCommands.end() ? nullptr : &found->second;
}

const std::string& ConsoleCommands::writablePath()
{
    // A separate flag marks the path as known, so even an empty answer is asked for only once. A
    // writable path changed later is not picked up here.
    if (!_writablePathKnown) {
        _writablePath = FileUtils::getInstance()->getWritablePath();
        _writablePathKnown = true;
    }
    return _writablePath;
}

void ConsoleCommands::registerCommands()
{
    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                [](int fd, const std::string&) {
                    sendPrintf(fd, "allocator diagnostics not available. EM_ENABLE_ALLOCATOR_DIAGNOSTICS must be "
                                   "set to 1 in emConfig.h\n");
                },
                {}});
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]",
                [this](int fd, const std::string&) { commandConfig(fd); }, {}});
    addCommand({"debugmsg", "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                [this](int fd, const std::string&) {
                    sendPrintf(fd, "Debug message is: %s\n", onOff(_console.isSendingDebugStrings()));
                },
                {}});
    // No callback of its own: the work is in the sub-commands. Whoever runs a command must test
    // the callback first, because calling an empty std::function throws.
    addCommand({"director", "director commands, type -h or [director help] to list supported directives", {}, {}});
    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]",
                [this](int fd, const std::string&) { commandExit(fd); }, {}});
    addCommand({"fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                [this](int fd, const std::string&) { commandFileUtils(fd); }, {}});
    addCommand({"fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]",
                [](int fd, const std::string&) {
                    sendPrintf(fd, "FPS is: %s\n", onOff(Director::getInstance()->isDisplayStats()));
                },
                {}});
    // Reads the table when called, not when registered, so commands added later are listed too, in
    // the map's alphabetical order.
    addCommand({"help", "Print this message. Args: [ ]",
                [this](int fd, const std::string&) { console::sendHelp(fd, _commands, "\nAvailable commands:\n"); },
                {}});
    addCommand({"projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                [](int fd, const std::string&) {
                    const char* names[] = {"2d", "3d", "custom"};
                    const int projection = static_cast<int>(Director::getInstance()->getProjection());
                    // The range test comes before the array access, so a projection without a name
                    // here prints "unknown" instead of reading past the three names. For example,
                    // 2 gives "custom" and 3 gives "unknown".
                    sendPrintf(fd, "Current projection: %s\n",
                               projection >= 0 && projection <= 2 ? names[projection] : "unknown");
                },
                {}});
    addCommand({"resolution",
                "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                [this](int, const std::string& args) { commandResolution(args); }, {}});
    addCommand({"scenegraph", "Print the scene graph", [this](int fd, const std::string&) { commandSceneGraph(fd); },
                {}});
    addCommand({"texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                [this](int fd, const std::string&) { commandTextures(fd); }, {}});
    addCommand({"touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
                {}, {}});
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }, {}});
    addCommand({"version", "print version string ",
                [](int fd, const std::string&) { sendPrintf(fd, "%s\n", emberVersion()); }, {}});

    // One handler serves both sub-commands, because a sub-command's argument text starts with its
    // own word. Exactly "on" switches forwarding on; other text switches it off.
    const Callback debugMsgOnOff = [this](int, const std::string& args) { _console.setSendDebugStrings(args == "on"); };
    // Sub-commands must come after their command: addSubCommand silently drops one whose command
    // is not in the table yet, and replacing a command later with addCommand discards those
    // already attached.
    addSubCommand("debugmsg", {"on", "enable debug logging", debugMsgOnOff, {}});
    addSubCommand("debugmsg", {"off", "disable debug logging", debugMsgOnOff, {}});

    addSubCommand("director",
                  {"pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                   [](int, const std::string&) { onMainThread([] { Director::getInstance()->pause(); }); },
                   {}});
    addSubCommand("director", {"resume", "resume all scheduled timers",
                               [](int, const std::string&) { Director::getInstance()->resume(); }, {}});
    addSubCommand("director",
                  {"stop", "Stops the animation. Nothing will be drawn.",
                   [](int, const std::string&) { onMainThread([] { Director::getInstance()->stopAnimation(); }); },
                   {}});
    addSubCommand("director",
                  {"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
                   [](int, const std::string&) { Director::getInstance()->startAnimation(); }, {}});
    addSubCommand("director",
                  {"end", "exit this app.", [](int, const std::string&) { Director::getInstance()->end(); }, {}});

    addSubCommand("fileutils", {"flush", "Purges the file searching cache.",
                                [](int, const std::string&) { FileUtils::getInstance()->purgeCachedEntries(); }, {}});

    const Callback fpsOnOff = [](int, const std::string& args) {
        // Turned into a bool before queueing, since args is a reference the queued lambda must not
        // keep.
        const bool on = args == "on";
        onMainThread([on] { Director::getInstance()->setDisplayStats(on); });
    };
    addSubCommand("fps", {"on", "Display the FPS on the bottom-left corner.", fpsOnOff, {}});
    addSubCommand("fps", {"off", "Hide the FPS on the bottom-left corner.", fpsOnOff, {}});

    addSubCommand("projection", {"2d", "sets a 2D projection (orthogonal projection).",
                                 [](int, const std::string&) {
                                     onMainThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
                                 },
                                 {}});
    addSubCommand("projection", {"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                                 [](int, const std::string&) {
                                     onMainThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
                                 },
                                 {}});

    addSubCommand("resolution",
                  {"", "", [this](int fd, const std::string&) { commandResolutionSubCommandEmpty(fd); }, {}});

    addSubCommand("texture", {"flush", "Purges the dictionary of loaded textures.",
                              [](int, const std::string&) {
                                  onMainThread([] { Director::getInstance()->getTextureCache()->removeAllTextures(); });
                              },
                              {}});

    addSubCommand("touch", {"tap", "touch tap x y: simulate touch tap at (x,y).",
                            [this](int fd, const std::string& args) { commandTouchSubCommandTap(fd, args); }, {}});
    addSubCommand("touch", {"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                            [this](int fd, const std::string& args) { commandTouchSubCommandSwipe(fd, args); }, {}});
}

// --- reports ---------------------------------------------------------------------

void ConsoleCommands::commandConfig(int fd)
{
    onMainThread([fd] {
        // The text goes through "%s" so that percent signs in it are not taken as format
        // directives. As one sendPrintf call, it is cut at that function's buffer size.
        sendPrintf(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        // Sent from inside the queued work, so that the prompt follows the report. Sent by the
        // handler itself, it could reach the client before the text does.
        sendPrompt(fd);
    });
}

void ConsoleCommands::commandTextures(int fd)
{
    onMainThread([fd] {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // Without a texture cache the report has no entries, but the prompt still follows, so the
        // client is not left waiting.
        sendPrintf(fd, "%s", cache ? cache->dumpDebugInfo().c_str() : "");
        sendPrompt(fd);
    });
}

void ConsoleCommands::commandFileUtils(int fd)
{
    // The queued lambda holds this as well as the socket, so the table must still exist when the
    // next frame runs it.
    onMainThread([this, fd] { printFileUtils(fd); });
}

void ConsoleCommands::printFileUtils(int fd)
{
    FileUtils* files = FileUtils::getInstance();
    sendPrintf(fd, "\nSearch Paths:\n");
    // One sendPrintf per entry: the buffer limit then applies to a single line and not to the
    // whole list, which can grow long in the path cache below.
    for (const std::string& path : files->getSearchPaths()) sendPrintf(fd, "%s\n", path.c_str());
    sendPrintf(fd, "\nResolution Order:\n");
    for (const std::string& order : files->getSearchResolutionsOrder()) sendPrintf(fd, "%s\n", order.c_str());
    sendPrintf(fd, "\nWritable Path:\n");
    // Asks the file utilities directly and not writablePath(), so the report shows the present
    // value even when uploads still use a remembered one.
    sendPrintf(fd, "%s\n", files->getWritablePath().c_str());
    sendPrintf(fd, "\nFull Path Cache:\n");
    for (const auto& [name, path] : files->getFullPathCache()) sendPrintf(fd, "%s -> %s\n", name.c_str(), path.c_str());
    sendPrompt(fd);
}

void ConsoleCommands::commandSceneGraph(int fd)
{
    onMainThread([this, fd] { printSceneGraphBoot(fd); });
}

void ConsoleCommands::printSceneGraphBoot(int fd)
{
    sendPrintf(fd, "\n");
    Scene* scene = Director::getInstance()->getRunningScene();
    // The walk prints the nodes as it counts them, so it has to finish before the total is sent.
    // With no running scene the total is 0.
    const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
    sendPrintf(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

int ConsoleCommands::printSceneGraph(int fd, Node* node, int level)
{
    // One dash per level: the scene has none, its children one, their children two. A parent is
    // printed before its children.
    sendPrintf(fd, "%s %s\n", std::string(static_cast<size_t>(level), '-').c_str(), node->getDescription().c_str());
    int total = 1;
    // Each call returns the size of its subtree, itself included. A scene with two children, one
    // of which has a child, gives 1 + 2 + 1 = 4.
    for (Node* child : node->getChildren()) total += printSceneGraph(fd, child, level + 1);
    return total;
}

// --- resolution ------------------------------------------------------------------

void ConsoleCommands::commandResolution(const std::string& args)
{
    // The zeros stand for numbers that are missing or do not parse: "960 640" leaves the policy at
    // 0, which then goes through the same range check as a typed one.
    int width = 0;
    int height = 0;
    int policy = 0;
    std::sscanf(args.c_str(), "%d %d %d", &width, &height, &policy);
    // A policy the GL view does not know would leave it without a scale.
    if (policy < static_cast<int>(ResolutionPolicy::EXACT_FIT) || policy > static_cast<int>(ResolutionPolicy::FIXED_WIDTH))
        return;
    onMainThread([width, height, policy] {
        // Looked up when the work runs, not when it is queued, because the view may be absent by
        // then.
        if (GLView* view = Director::getInstance()->getOpenGLView())
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
    });
}

void ConsoleCommands::commandResolutionSubCommandEmpty(int fd)
{
    Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    GLView* view = director->getOpenGLView();
    // Without a GL view the design size, policy and visible rectangle are reported as zero, while
    // the window sizes still come from the director.
    const Size design = view ? view->getDesignResolutionSize() : Size::ZERO;
    const int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
    const Rect visible = view ? view->getVisibleRect() : Rect::ZERO;
    sendPrintf(fd,
               "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\nResolution "
               "Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
               static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
               static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
               policy, static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
               static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

// --- touches ---------------------------------------------------------------------

intptr_t ConsoleCommands::newTouchId()
{
    // Drawn from the game's generator without reseeding it: a debug tap must
    // not change the run's random sequence more than by this one draw.
    _touchId = static_cast<intptr_t>(RandomHelper::getEngine()() & 0x7FFFFFFF);
    // The mask keeps 31 bits, so the id is never negative. It stays in the member for the
    // queueTouch calls of the same gesture, which is why a gesture must call this first.
    return _touchId;
}

void ConsoleCommands::queueTouch(int phase, const Vec2& point)
{
    // The id is copied when the event is queued, so a later gesture that draws a new id cannot
    // change events still waiting. The lambda is mutable because the view is given the addresses
    // of its own id and coordinates.
    onMainThread([id = _touchId, phase, point]() mutable {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        float x = point.x;
        float y = point.y;
        if (phase == kTouchBegin) view->handleTouchesBegin(1, &id, &x, &y);
        else if (phase == kTouchMove) view->handleTouchesMove(1, &id, &x, &y);
        else view->handleTouchesEnd(1, &id, &x, &y);
    });
}

void ConsoleCommands::commandTouchSubCommandTap(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = console::split(args, ' ');
    // The first piece is the sub-command word, so "tap 100 200" makes three. A doubled blank adds
    // an empty piece: "tap  100 200" makes four and is refused.
    if (pieces.size() != 3 || !console::isFloat(pieces[1]) || !console::isFloat(pieces[2])) {
        sendPrintf(fd, "touch: invalid arguments.\n");
        return;
    }
    const Vec2 point(static_cast<float>(utils::atof(pieces[1].c_str())),
                     static_cast<float>(utils::atof(pieces[2].c_str())));
    newTouchId();
    // Begin and end are separate queued calls, so a tap relies on the scheduler running them in
    // the order given.
    queueTouch(kTouchBegin, point);
    queueTouch(kTouchEnd, point);
}

void ConsoleCommands::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = console::split(args, ' ');
    // Five pieces: the word "swipe" and four numbers. The loop starts at 1 to skip the word and
    // stops at the first piece that is not a number.
    bool valid = pieces.size() == 5;
    for (size_t i = 1; valid && i < pieces.size(); ++i) valid = console::isFloat(pieces[i]);
    if (!valid) {
        sendPrintf(fd, "touch: invalid arguments.\n");
        return;
    }
    auto number = [&](size_t i) { return static_cast<float>(utils::atof(pieces[i].c_str())); };
    const Vec2 from(number(1), number(2));
    const Vec2 to(number(3), number(4));
    // One move per point of distance: a swipe longer than any screen (or
    // endless) would flood the main thread.
    const float distance = std::fmax(std::fabs(from.x - to.x), std::fabs(from.y - to.y));
    // Written as a negated comparison so that a distance that is not a number is refused along
    // with one too long. Two huge finite coordinates can also differ by infinity, which is stopped
    // here.
    if (!(distance <= kMaxSwipeDistance)) {
        sendPrintf(fd, "touch: invalid arguments.\n");
        return;
    }
    newTouchId();
    queueTouch(kTouchBegin, from);
    // The moves stop short of the target, and the end event below carries the exact target point.
    for (const Vec2& point : swipeMoves(from, to)) queueTouch(kTouchMove, point);
    queueTouch(kTouchEnd, to);
}

std::vector<Vec2> ConsoleCommands::swipeMoves(const Vec2& from, const Vec2& to)
{
    // Expects a distance the caller has already bounded, since the loops count it down by 1. From
    // (0,0) to (3,1), dx is 3 and dy 1: the first move is (1, 0.33), the second adds 1/2 to y and
    // gives (2, 0.83), and then dx is 1 and the loop ends.
    std::vector<Vec2> moves;
    float dx = std::fabs(from.x - to.x);
    float dy = std::fabs(from.y - to.y);
    Vec2 point = from;
    // The longer axis moves a whole point per step and the other a fraction of one, so the divisor
    // is above 1 and never zero. Equal distances take the second branch, and a swipe of one point
    // or less has no moves.
    if (dx > dy) {
        while (dx > 1.0f) {
            point.x = stepTowards(point.x, from.x, to.x, 1.0f);
            point.y = stepTowards(point.y, from.y, to.y, dy / dx);
            moves.push_back(point);
            dx -= 1.0f;
        }
    } else {
        while (dy > 1.0f) {
            point.x = stepTowards(point.x, from.x, to.x, dx / dy);
            point.y = stepTowards(point.y, from.y, to.y, 1.0f);
            moves.push_back(point);
            dy -= 1.0f;
        }
    }
    return moves;
}

// --- connection ------------------------------------------------------------------

void ConsoleCommands::commandExit(int fd)
{
    ::close(fd);
}

} // namespace ember
