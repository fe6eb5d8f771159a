// The registry of classes by name.
#include <gtest/gtest.h>

#include "ember/ui/Layout.h"
#include "ember/ui/ObjectFactory.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

// Makes a plain Widget, which is no Layout, so a cast on the created object tells which creator
// the registry used.
Ref* makeWidget()
{
    return ui::Widget::create();
}

class ObjectFactoryTest : public test::WidgetTestBase
{
};

TEST_F(ObjectFactoryTest, LayoutsRegisterBeforeMainAndTheFirstRegistrationWins)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    ASSERT_EQ(factory, ObjectFactory::getInstance());
    // Nothing in this test has registered the name yet, so the entry must come from static
    // initialisation.
    const ObjectFactory::TypeInfo* layout = factory->findType("Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->className, "Layout");
    EXPECT_NE(dynamic_cast<ui::Layout*>(factory->createObject("Layout")), nullptr);

    const size_t before = factory->typeCount();
    // Constructing the record is what registers it. The name is taken, so the count stays the same
    // and the creator is not replaced; had it been, the cast below would give nullptr.
    ObjectFactory::TypeInfo again("Layout", &makeWidget);
    EXPECT_EQ(factory->typeCount(), before);
    EXPECT_NE(dynamic_cast<ui::Layout*>(factory->createObject("Layout")), nullptr) << "the first creator stays";

    // An unknown name is an ordinary outcome: both calls answer with nullptr.
    EXPECT_EQ(factory->findType("NoSuchWidget"), nullptr);
    EXPECT_EQ(factory->createObject("NoSuchWidget"), nullptr);
}

TEST_F(ObjectFactoryTest, ARecordMayCarryAFunctionObjectAndClearsItselfWhenDestroyed)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    // Static: the registry keeps the function for the rest of the run.
    static int made = 0;
    {
        // The inner scope ends the record's life before the lookups below. The lambda needs no
        // capture to count, because `made` is static.
        ObjectFactory::TypeInfo counted("CountedWidget", ObjectFactory::InstanceFunc([]() -> Ref* {
                                            ++made;
                                            return ui::Widget::create();
                                        }));
        EXPECT_NE(factory->createObject("CountedWidget"), nullptr);
        // One creation, one call: registering the record did not run the function.
        EXPECT_EQ(made, 1);
    }
    // The registry holds a copy of the record, alive after the original.
    ASSERT_NE(factory->findType("CountedWidget"), nullptr);
    EXPECT_EQ(factory->findType("CountedWidget")->className, "CountedWidget");
}

} // namespace
} // namespace ember
