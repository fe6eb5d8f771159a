// The widget classes the object factory knows by name. The factory calls
// this when it is made, so a program that reaches the factory links every
// one of them: registrations in the classes' own files would be left out
// of a static link that never names the class.
#pragma once

namespace ember {

class ObjectFactory;

namespace ui {

// Registers "Layout", "ScrollView", "ListView" and "PageView".
void registerWidgetTypes(ObjectFactory& factory);

} // namespace ui
} // namespace ember
