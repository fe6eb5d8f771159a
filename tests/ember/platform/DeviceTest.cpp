/*
 * Checks that device settings and sensor samples pass between the game and the window or sensor
 * side. Device keeps its state for the whole process, so the DPI and screen tests put back what
 * they change. In the accelerometer tests a sample fed to the source passes the on/off switch and
 * the orientation turn, and the dispatcher then hands it to a listener that stores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventAcceleration.h"
#include "ember/base/EventListenerAcceleration.h"
#include "ember/platform/AccelerometerSource.h"
#include "ember/platform/Device.h"

namespace ember {
namespace {

TEST(DeviceTest, DPIComesFromTheWindowLayerOrTheEnvironment)
{
    ::unsetenv("EMBER_DPI");
    // Zero drops a value set before, so the next query looks at EMBER_DPI; when that is unset or
    // no number, 160 is the answer.
    Device::setDPI(0);
    EXPECT_EQ(Device::getDPI(), 160);
    Device::setDPI(264);
    EXPECT_EQ(Device::getDPI(), 264);

    ::setenv("EMBER_DPI", "200", 1);
    Device::setDPI(0);
    EXPECT_EQ(Device::getDPI(), 200);
    ::setenv("EMBER_DPI", "lots", 1);
    Device::setDPI(0);
    EXPECT_EQ(Device::getDPI(), 160);
    ::unsetenv("EMBER_DPI");
    Device::setDPI(0);
}

TEST(DeviceTest, KeepScreenOnWishReachesTheWindowLayer)
{
    Device::setKeepScreenOn(true);
    std::vector<bool> applied;
    // Installing a handler passes on the current wish at once, which gives the first true. The
    // handler refers to a local vector, so it is removed before the test ends; the wish set after
    // that is kept but reaches no handler.
    Device::setKeepScreenOnHandler([&applied](bool on) { applied.push_back(on); });
    Device::setKeepScreenOn(false);
    Device::setKeepScreenOnHandler(nullptr);
    Device::setKeepScreenOn(true);
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Device::getKeepScreenOn());
    Device::setKeepScreenOn(false);
}

class AccelerometerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Director* director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        director->getEventDispatcher()->setEnabled(true);
        auto* listener = EventListenerAcceleration::create([this](Acceleration* acc, Event*) {
            received.push_back({acc->x, acc->y, acc->z, acc->timestamp});
        });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        source = AccelerometerSource::getInstance();
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override
    {
        AccelerometerSource::destroyInstance();
        // What the test autoreleased is dropped while the director still exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    struct Sample
    {
        double x, y, z, t;
        // Exact comparison works because the samples are binary fractions that are only swapped or
        // negated.
        bool operator==(const Sample&) const = default;
    };
    std::vector<Sample> received;
    AccelerometerSource* source = nullptr;
};

TEST_F(AccelerometerTest, SamplesFlowOnlyWhileEnabled)
{
    source->feedSample(1, 2, 3, 0.5);
    Device::setAccelerometerEnabled(true);
    source->feedSample(0.25, -0.5, -1, 1.5);
    Device::setAccelerometerEnabled(false);
    source->feedSample(1, 2, 3, 2.5);
    EXPECT_EQ(received, (std::vector<Sample>{{0.25, -0.5, -1, 1.5}}));
}

TEST_F(AccelerometerTest, SamplesTurnWithTheOrientation)
{
    using O = AccelerometerSource::Orientation;
    struct Case
    {
        O orientation;
        Sample expected;
    };
    // From (0.25, 0.5), upside down swaps and negates both, giving (-0.5, -0.25); landscape left
    // takes x from -y and y from x, landscape right x from y and y from -x. z and the time stay.
    const Case cases[] = {
        {O::PORTRAIT, {0.25, 0.5, -1, 2}},
        {O::PORTRAIT_UPSIDE_DOWN, {-0.5, -0.25, -1, 2}},
        {O::LANDSCAPE_LEFT, {-0.5, 0.25, -1, 2}},
        {O::LANDSCAPE_RIGHT, {0.5, -0.25, -1, 2}},
    };
    Device::setAccelerometerEnabled(true);
    for (const Case& c : cases)
    {
        received.clear();
        source->setOrientation(c.orientation);
        source->feedSample(0.25, 0.5, -1, 2);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.expected) << static_cast<int>(c.orientation);
    }
}

TEST_F(AccelerometerTest, SensorDriverHearsOfSwitchAndInterval)
{
    std::vector<std::pair<bool, float>> told;
    source->setSensorControl([&told](bool enabled, float interval) { told.emplace_back(enabled, interval); });
    Device::setAccelerometerInterval(0.1f);
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(-1.0f); // refused
    // The driver is told the present state when it is installed, then once per accepted change,
    // even while switched off. The refused -1 adds no entry.
    const std::vector<std::pair<bool, float>> expected = {
        {false, AccelerometerSource::kDefaultInterval}, {false, 0.1f}, {true, 0.1f}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(source->getInterval(), 0.1f);
}

} // namespace
} // namespace ember
