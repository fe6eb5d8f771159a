// A process-wide registry from a class name to a function that makes an
// instance of that class. It holds the widget classes from the moment it is
// made (WidgetTypes.h); other classes may register through a static
// TypeInfo.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "ember/base/Ref.h"

namespace ember {

class ObjectFactory
{
public:
    // Makes an autoreleased instance.
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeInfo
    {
        TypeInfo() = default;
        // Registers itself with the factory.
        TypeInfo(const std::string& className, Instance creator);
        TypeInfo(const std::string& className, const InstanceFunc& creator);
        TypeInfo(const TypeInfo& other) = default;
        TypeInfo& operator=(const TypeInfo& other) = default;
        ~TypeInfo();

        std::string className;
        Instance creator = nullptr;
        InstanceFunc creatorFunc;
    };

    // Created on first use, alive for the whole run.
    static ObjectFactory* getInstance();

    // The first registration of a name wins; later ones are dropped.
    void registerType(const TypeInfo& type);
    // An autoreleased instance of the named class; null for a name nobody
    // registered.
    Ref* createObject(const std::string& className) const;
    // The record of a name; null when there is none.
    const TypeInfo* findType(const std::string& className) const;
    size_t typeCount() const { return _types.size(); }

private:
    ObjectFactory();

    std::unordered_map<std::string, TypeInfo> _types;
};

} // namespace ember
