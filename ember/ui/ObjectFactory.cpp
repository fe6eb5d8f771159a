/*
 * Keeps one table from class name to creator, filled by the built-in widget types on first access
 * and by each TypeInfo built with a name. Creation looks the name up and calls the stored creator.
 */
#include "ember/ui/ObjectFactory.h"

#include "ember/ui/WidgetTypes.h"

namespace ember {

ObjectFactory::TypeInfo::TypeInfo(const std::string& name, Instance instance)
    : className(name)
    , creator(instance)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeInfo::TypeInfo(const std::string& name, const InstanceFunc& instance)
    : className(name)
    , creatorFunc(instance)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeInfo::~TypeInfo()
{
    className.clear();
    creator = nullptr;
    creatorFunc = nullptr;
}

ObjectFactory::ObjectFactory()
{
    _types.max_load_factor(1.0f);
}

ObjectFactory* ObjectFactory::getInstance()
{
    // Never destroyed: registrations may run during static initialisation
    // and the registry must outlive every static that reads it.
    static ObjectFactory* instance = [] {
        auto* factory = new ObjectFactory();
        // The factory is passed in because calling getInstance() here would re-enter the
        // initialisation of its own static.
        ui::registerWidgetTypes(*factory);
        return factory;
    }();
    return instance;
}

void ObjectFactory::registerType(const TypeInfo& type)
{
    _types.emplace(type.className, type);
}

Ref* ObjectFactory::createObject(const std::string& className) const
{
    const TypeInfo* type = findType(className);
    if (!type)
        return nullptr;
    // A plain function pointer takes precedence over the std::function; a record with neither
    // yields null.
    if (type->creator)
        return type->creator();
    return type->creatorFunc ? type->creatorFunc() : nullptr;
}

const ObjectFactory::TypeInfo* ObjectFactory::findType(const std::string& className) const
{
    auto it = _types.find(className);
    // The address stays valid when later registrations rehash the map, since unordered_map does
    // not move its elements.
    return it == _types.end() ? nullptr : &it->second;
}

} // namespace ember
