/*
 * Gives an object factory the creators of the container widgets, so that they can be made from a
 * class name. It works on the factory passed in and registers one record per table row.
 */
#include "ember/ui/WidgetTypes.h"

#include "ember/ui/Layout.h"
#include "ember/ui/ListView.h"
#include "ember/ui/ObjectFactory.h"
#include "ember/ui/PageView.h"
#include "ember/ui/ScrollView.h"

namespace ember::ui {

void registerWidgetTypes(ObjectFactory& factory)
{
    struct Type
    {
        const char* name;
        ObjectFactory::Instance creator;
    };
    // A further class needs a row here and its header above. The lambdas capture nothing and
    // return the new object as a Ref.
    const Type types[] = {
        {"Layout", []() -> Ref* { return Layout::create(); }},
        {"ScrollView", []() -> Ref* { return ScrollView::create(); }},
        {"ListView", []() -> Ref* { return ListView::create(); }},
        {"PageView", []() -> Ref* { return PageView::create(); }},
    };
    for (const Type& type : types) {
        // Filled in place: the registering constructor would ask for the
        // factory that is being made.
        ObjectFactory::TypeInfo record;
        record.className = type.name;
        record.creator = type.creator;
        factory.registerType(record);
    }
}

} // namespace ember::ui
