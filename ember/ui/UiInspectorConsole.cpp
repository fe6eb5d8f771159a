// The debug console's "buttons" command. The console's table sits below the
// widget set, so the widget set adds its command to the table.
#include "ember/2d/Director.h"
#include "ember/2d/console/ConsoleCommands.h"
#include "ember/2d/console/ConsoleProtocol.h"
#include "ember/base/Scheduler.h"
#include "ember/ui/UiInspector.h"

namespace ember::ui::inspector {

void registerConsoleCommand(ConsoleCommands& commands)
{
    commands.addCommand({"buttons", "Print the running screen's name and tappable buttons as JSON. Args: [ ]",
                         [](int fd, const std::string&) {
                             // The scene graph belongs to the main thread.
                             Director::getInstance()->getScheduler()->performFunctionInMainThread([fd] {
                                 const std::string json = toJson(listScreen()) + "\n";
                                 console::sendToConsole(fd, json.data(), json.size(), 0);
                                 console::sendPrompt(fd);
                             });
                         },
                         {}});
}

} // namespace ember::ui::inspector
