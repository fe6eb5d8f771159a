// A program of its own that names no widget class, only the factory: the
// engine is a static library, so the widget classes reach this program only
// through the factory itself.
#include <gtest/gtest.h>

#include "ember/ui/ObjectFactory.h"

namespace ember {
namespace {

TEST(FactoryLinkTest, AProgramThatNamesOnlyTheFactoryHasEveryWidgetClass)
{
    const ObjectFactory* factory = ObjectFactory::getInstance();
    EXPECT_EQ(factory->typeCount(), 4u);
    for (const char* name : {"Layout", "ScrollView", "ListView", "PageView"}) {
        const ObjectFactory::TypeInfo* type = factory->findType(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->className, name);
        EXPECT_NE(type->creator, nullptr) << name;
    }
}

} // namespace
} // namespace ember
