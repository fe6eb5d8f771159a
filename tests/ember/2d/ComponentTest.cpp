/*
 * Checks how a node runs its components: when they receive the node's events, when the node's
 * per-frame update gets scheduled or dropped for them, and who owns them as nodes and components
 * come and go. The recording nodes and components write to one shared log, so a single comparison
 * shows the order of calls across both. The scheduler is asked directly whether a node has an
 * update entry, and is stepped by hand.
 */
#include <string>

#include <gtest/gtest.h>

#include "RecordingNode.h"
#include "ember/2d/Component.h"
#include "ember/2d/ComponentContainer.h"
#include "ember/base/Scheduler.h"

namespace ember::test {
namespace {

// Logs its hooks as "<name>:<hook>"; may remove its owner from the tree.
class RecordingComponent : public Component
{
public:
    // The log pointer is set here and is dereferenced by every hook, so the log must outlive the
    // component. The pool holds the first reference, and a test that clears the pool must retain
    // what it still needs.
    static RecordingComponent* create(const std::string& name, CallLog* log)
    {
        auto* component = new (std::nothrow) RecordingComponent();
        component->init();
        component->setName(name);
        component->_log = log;
        component->autorelease();
        return component;
    }

    void update(float) override
    {
        record("update");
        // The call is logged before the owner is detached, because detaching may drop the last
        // reference to the owner. A component without an owner just logs.
        if (detachOwnerOnUpdate && getOwner())
            getOwner()->removeFromParent();
    }
    void onEnter() override { record("onEnter"); }
    void onExit() override { record("onExit"); }
    void onAdd() override { record("onAdd"); }
    void onRemove() override { record("onRemove"); }

    bool detachOwnerOnUpdate = false;

private:
    // An empty name is written as <empty>, to keep such entries readable in the log.
    void record(const char* hook) { _log->push_back((getName().empty() ? "<empty>" : getName()) + ":" + hook); }
    CallLog* _log = nullptr;
};

class ComponentTest : public NodeTestBase
{
protected:
    void SetUp() override { scheduler = Director::getInstance()->getScheduler(); }
    RecordingComponent* component(const std::string& name) { return RecordingComponent::create(name, &log); }

    Scheduler* scheduler = nullptr;
};

TEST_F(ComponentTest, AddingSchedulesTheOwnersUpdateAndForwardsItsEvents)
{
    RecordingNode* n = node("n");
    RecordingComponent* c = component("c");
    ASSERT_TRUE(n->addComponent(c));
    EXPECT_EQ(c->getOwner(), n);
    EXPECT_EQ(n->getComponent("c"), c);
    EXPECT_TRUE(scheduler->hasPerFrameEntry(n));
    // The update is scheduled as soon as the component is added, but it stays paused until the
    // node enters.
    EXPECT_TRUE(scheduler->isTargetPaused(n));

    n->onEnter();
    scheduler->update(0.1f);
    n->onExit();
    // The node comes before its component in each of the three events. onAdd comes first of all,
    // before the node has entered.
    EXPECT_EQ(log, (CallLog{"c:onAdd", "n:onEnter", "c:onEnter", "n:update", "c:update", "n:onExit", "c:onExit"}));
}

TEST_F(ComponentTest, RefusedComponentsScheduleNothing)
{
    RecordingNode* n = node("n");
    EXPECT_FALSE(n->addComponent(nullptr));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(n));

    // An empty name is an ordinary name: the first component may use it, and a second one is then
    // refused as a duplicate.
    ASSERT_TRUE(n->addComponent(component("")));
    // Removes the entry made by the first addition, so that an entry found below could only come
    // from the refused one.
    n->unscheduleUpdate();
    RecordingComponent* second = component("");
    // A refused component must not stay retained, so its count is compared before and after.
    const uint32_t references = second->getReferenceCount();
    EXPECT_FALSE(n->addComponent(second));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(n));
    EXPECT_EQ(second->getReferenceCount(), references);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_NE(n->getComponent(""), second);
}

TEST_F(ComponentTest, RemovingByNameOrObject)
{
    RecordingNode* n = node("n");
    EXPECT_FALSE(n->removeComponent("missing"));
    RecordingComponent* a = component("a");
    RecordingComponent* b = component("b");
    n->addComponent(a);
    n->addComponent(b);

    EXPECT_TRUE(n->removeComponent("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_FALSE(n->removeComponent("a"));
    // A look-alike of the same name is not the registered one.
    EXPECT_FALSE(n->removeComponent(component("b")));
    EXPECT_TRUE(n->removeComponent(b));
    EXPECT_EQ(n->getComponent("b"), nullptr);

    // The last component went by name: the update stays scheduled.
    EXPECT_TRUE(scheduler->hasPerFrameEntry(n));
}

TEST_F(ComponentTest, RemoveAllStopsTheComponentUpdateOnly)
{
    RecordingNode* n = node("n");
    n->addComponent(component("a"));
    n->addComponent(component("b"));
    n->removeAllComponents();
    EXPECT_FALSE(scheduler->hasPerFrameEntry(n));
    // Removing all of them at once still calls onRemove on each.
    EXPECT_EQ(namesOf(log, "onRemove").size(), 2u);

    // An update the node scheduled itself survives its components.
    RecordingNode* ticking = node("ticking");
    // The node already has an update of its own before the component arrives, and removing the
    // components must not take it away.
    ticking->scheduleUpdateWithPriority(5);
    ticking->addComponent(component("c"));
    ticking->removeAllComponents();
    EXPECT_TRUE(scheduler->hasPerFrameEntry(ticking));

    // With an empty container nothing is touched.
    RecordingNode* emptied = node("emptied");
    emptied->addComponent(component("d"));
    // Removal by name empties the container but keeps the update scheduled. Removing all then
    // finds nothing to remove and leaves the entry alone.
    emptied->removeComponent("d");
    emptied->removeAllComponents();
    EXPECT_TRUE(scheduler->hasPerFrameEntry(emptied));
}

TEST_F(ComponentTest, OwnerSurvivesAComponentThatDetachesIt)
{
    RecordingNode* parent = node("parent");
    RecordingNode* n = node("n");
    parent->addChild(n);
    // Retained before the pool is cleared, so the parent survives and its child reference becomes
    // the sole one on n.
    parent->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // only the parent holds n now
    // Created after the clearing, so the pool still holds the component when its owner goes.
    RecordingComponent* c = component("c");
    c->detachOwnerOnUpdate = true;
    n->addComponent(c);
    parent->onEnter();

    // The component detaches n in the middle of n's own update, which drops the parent's
    // reference. Nothing touches n afterwards, as it may be gone.
    scheduler->update(0.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->onExit();
    parent->release();
}

TEST_F(ComponentTest, DestroyingTheNodeRemovesItsComponents)
{
    RecordingComponent* c = component("c");
    // Keeps the component alive past the clearing of the pool, which destroys the node, so that
    // its owner can still be read.
    c->retain();
    {
        RecordingNode* n = node("n");
        n->addComponent(c);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(namesOf(log, "onRemove"), (std::vector<std::string>{"c"}));
    c->release();
}

TEST_F(ComponentTest, ContainerLookups)
{
    RecordingNode* n = node("n");
    // Driven directly and not through the node's addComponent. It is a local with n as its owner,
    // and is destroyed before n, which the pool holds.
    ComponentContainer container(n);
    EXPECT_TRUE(container.isEmpty());
    EXPECT_EQ(container.get("x"), nullptr);
    EXPECT_FALSE(container.add(nullptr));
    RecordingComponent* x = component("x");
    EXPECT_TRUE(container.add(x));
    EXPECT_EQ(container.get("x"), x);
    EXPECT_EQ(container.size(), 1u);
    EXPECT_TRUE(container.remove(x));
    EXPECT_TRUE(container.isEmpty());
    EXPECT_EQ(n->getComponent("x"), nullptr);
}

} // namespace
} // namespace ember::test
