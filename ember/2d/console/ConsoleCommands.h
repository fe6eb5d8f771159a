// The debug console's command table: print the configuration, the scene
// graph, the file search paths or the texture cache; pause or stop the
// director; change the projection or the design resolution; show the frame
// statistics; simulate taps and swipes; upload a file. Each handler answers
// on the client socket it is given. The director builds one table beside its
// console; no listener is part of it, so nothing reaches the handlers but a
// caller that has a socket of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ember/math/Vec2.h"

namespace ember {

class Console;
class Node;

class ConsoleCommands
{
public:
    // A handler gets the client's socket and its argument text: for a
    // command the text after the command word, for a sub-command the text
    // from the sub-command word on.
    using Callback = std::function<void(int fd, const std::string& args)>;

    struct Command
    {
        std::string name;
        std::string help;
        Callback callback; // may be empty
        std::map<std::string, Command> subCommands;
    };

    // Registers the fifteen commands and their sub-commands. `console` (the
    // log collector the debugmsg command switches) must outlive the table.
    explicit ConsoleCommands(Console& console);

    // Inserts the command, or replaces name, help, handler and sub-commands
    // of the one of that name.
    void addCommand(const Command& command);
    // Nothing when the command does not exist.
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    const std::map<std::string, Command>& getCommands() const { return _commands; }
    // Null when there is none.
    const Command* getCommand(const std::string& name) const;
    const Command* getSubCommand(const std::string& name, const std::string& subName) const;

    // The points a simulated swipe moves through between its begin and end.
    // The steps use the distances as they shrink, so the points leave the
    // straight line a little.
    static std::vector<Vec2> swipeMoves(const Vec2& from, const Vec2& to);

    // Where uploads go; asked of the file utilities once and kept.
    const std::string& writablePath();

    // A folder no upload ever writes into, nor into a folder inside it: an
    // application's saves, say, where a file put there could be taken for
    // one of its own. The application names its folders; the engine knows
    // none of their files. For the whole process, every table.
    static void protectFolderFromUploads(const std::string& folder);
    static void unprotectFolderFromUploads(const std::string& folder);

private:
    void registerCommands();

    void commandConfig(int fd);
    void commandFileUtils(int fd);
    void commandSceneGraph(int fd);
    void commandTextures(int fd);
    void commandResolution(const std::string& args);
    void commandResolutionSubCommandEmpty(int fd);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandExit(int fd);

    void printFileUtils(int fd);
    void printSceneGraphBoot(int fd);
    int printSceneGraph(int fd, Node* node, int level);

    intptr_t newTouchId();
    void queueTouch(int phase, const Vec2& point);

    Console& _console;
    std::map<std::string, Command> _commands;
    intptr_t _touchId = 0;
    std::string _writablePath;
    bool _writablePathKnown = false;
};

} // namespace ember
