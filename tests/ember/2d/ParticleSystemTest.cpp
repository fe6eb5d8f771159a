// The emitter's simulation, without GL: births, ageing, deaths and motion
// under fixed seeds and fixed steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <vector>

#include "ParticleTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/RandomHelper.h"

namespace ember {
namespace {

using test::Emitter;

// Exercises the emitter by calling update() directly with chosen time steps, without a scene or
// renderer. Tests configure an Emitter, step it, then read the particle arrays slot by slot.
// Births, ageing and deaths happen inside one update, so expected values must count the birth step
// too.
class ParticleSystemTest : public ::testing::Test
{
protected:
    // Reseeding before each test makes its random stream independent of which tests ran earlier.
    void SetUp() override { RandomHelper::seed(1234); }
    void TearDown() override
    {
        // No main loop runs here to drain the pool, so it is cleared by hand: first while the
        // Director still exists, then again for anything autoreleased during its destruction.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A steady emitter: no variances, one particle every quarter second.
    static Emitter* steady(int capacity)
    {
        Emitter* e = Emitter::create(capacity);
        // At 4 particles a second a 0.25 s step owes exactly one birth. Both numbers are exact in
        // binary, so the tests can compare counts without tolerance.
        e->setDuration(ParticleSystem::DURATION_INFINITY);
        e->setLife(10.0f);
        e->setEmissionRate(4.0f);
        return e;
    }

    static void steps(ParticleSystem* system, int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
            system->update(dt);
    }
};

// The reference generator: the documented recurrence, seeded with the
// engine's next output.
struct ReferenceRandom
{
    uint32_t state;
    float next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. The state
        // advances before it is read, so the seed itself is not used as a value.
        state = state * 134775813u + 1u;
        // The low 15 bits map to [-1, 1): 0 gives -1, 16384 gives 0 and 32767 gives about 0.99994.
        return float(state & 0x7FFFu) / 16384.0f - 1.0f;
    }
};

// Pins the order in which a batch consumes random numbers. Everything below reads from one stream,
// so the sequence of loops is itself the expectation: swapping two of them, or adding a draw in
// the emitter, shifts the values that follow.
TEST_F(ParticleSystemTest, BirthBatchDrawsAttributeByAttributeAcrossTheBatch)
{
    for (const ParticleSystem::Mode mode : {ParticleSystem::Mode::GRAVITY, ParticleSystem::Mode::RADIUS}) {
        SCOPED_TRACE(int(mode));
        Emitter* e = Emitter::create(8);
        e->setEmitterMode(mode);
        e->setPositionType(ParticleSystem::PositionType::GROUPED);
        e->setLife(2.0f);
        e->setLifeVar(1.0f);
        e->setSourcePosition(Vec2(5.0f, -5.0f));
        e->setPosVar(Vec2(3.0f, 4.0f));
        e->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
        e->setStartColorVar(Color4F(0.1f, 0.2f, 0.3f, 0.4f));
        e->setEndColor(Color4F(0.2f, 0.4f, 0.6f, 0.8f));
        e->setEndColorVar(Color4F(0.05f, 0.1f, 0.15f, 0.2f));
        e->setStartSize(10.0f);
        e->setStartSizeVar(5.0f);
        e->setEndSize(20.0f);
        e->setEndSizeVar(2.0f);
        e->setStartSpin(30.0f);
        e->setStartSpinVar(10.0f);
        e->setEndSpin(90.0f);
        e->setEndSpinVar(20.0f);
        // Settings for both modes are made in either pass, but the checks expect draws just for
        // the mode in use. A draw for the other mode's attributes would put the stream out of
        // step.
        e->setRadialAccel(1.0f);
        e->setRadialAccelVar(0.5f);
        e->setTangentialAccel(2.0f);
        e->setTangentialAccelVar(0.25f);
        e->setAngle(45.0f);
        e->setAngleVar(15.0f);
        e->setSpeed(100.0f);
        e->setSpeedVar(20.0f);
        e->setStartRadius(50.0f);
        e->setStartRadiusVar(10.0f);
        e->setEndRadius(5.0f);
        e->setEndRadiusVar(1.0f);
        e->setRotatePerSecond(180.0f);
        e->setRotatePerSecondVar(30.0f);

        // Seeding comes after the setup, directly before the births, so earlier use of the engine
        // cannot shift the stream. The local engine with the same seed then yields the one output
        // that starts the batch's recurrence.
        RandomHelper::seed(99);
        std::mt19937 engine(99);
        ReferenceRandom r{static_cast<uint32_t>(engine())};
        // Three births fit in the capacity of 8, and more than one is needed to tell
        // attribute-by-attribute order from particle-by-particle order.
        constexpr int n = 3;
        e->addParticles(n);
        ASSERT_EQ(e->getParticleCount(), n);
        const ParticleArrays& p = e->getParticles();

        // Life spans and start values are kept because the per-second deltas checked later are
        // derived from them.
        float ttl[n], start[4][n], finish[4][n], size[n], rotation[n];
        // Lives fall in [1, 3), so the divisions by ttl below cannot meet a zero.
        for (float& t : ttl) t = std::max(0.0f, 2.0f + 1.0f * r.next());
        // The EXPECT macros evaluate an argument once and carry on after a failure, so r.next()
        // advances one draw per check even when a comparison fails.
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(p.posX[i], 5.0f + 3.0f * r.next());
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(p.posY[i], -5.0f + 4.0f * r.next());
        const float startBase[4] = {0.5f, 0.5f, 0.5f, 0.5f}, startVar[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        const float endBase[4] = {0.2f, 0.4f, 0.6f, 0.8f}, endVar[4] = {0.05f, 0.1f, 0.15f, 0.2f};
        // The channel is the outer loop: red for the whole batch, then green, blue and alpha. The
        // four start channels are finished before the first end channel is drawn.
        for (int c = 0; c < 4; ++c)
            for (float& v : start[c]) v = std::clamp(startBase[c] + startVar[c] * r.next(), 0.0f, 1.0f);
        for (int c = 0; c < 4; ++c)
            for (float& v : finish[c]) v = std::clamp(endBase[c] + endVar[c] * r.next(), 0.0f, 1.0f);
        for (float& s : size) s = std::max(0.0f, 10.0f + 5.0f * r.next());
        // End sizes are a separate pass after the start sizes, and only the rate of change is
        // stored. Without variance, size 10 growing to 20 over 2 s would give 5 per second.
        for (int i = 0; i < n; ++i) {
            const float endSize = std::max(0.0f, 20.0f + 2.0f * r.next());
            EXPECT_FLOAT_EQ(p.deltaSize[i], (endSize - size[i]) / ttl[i]);
        }
        for (float& v : rotation) v = 30.0f + 10.0f * r.next();
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(p.deltaRotation[i], ((90.0f + 20.0f * r.next()) - rotation[i]) / ttl[i]);

        const float* colors[4] = {p.colorR, p.colorG, p.colorB, p.colorA};
        const float* deltas[4] = {p.deltaColorR, p.deltaColorG, p.deltaColorB, p.deltaColorA};
        // These checks draw nothing, so they can sit between the shared attributes and the mode's
        // own without disturbing the stream.
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(p.timeToLive[i], ttl[i]);
            EXPECT_FLOAT_EQ(p.size[i], size[i]);
            EXPECT_FLOAT_EQ(p.rotation[i], rotation[i]);
            EXPECT_EQ(p.startPosX[i], 0.0f);
            for (int c = 0; c < 4; ++c) {
                EXPECT_FLOAT_EQ(colors[c][i], start[c][i]);
                EXPECT_FLOAT_EQ(deltas[c][i], (finish[c][i] - start[c][i]) / ttl[i]);
            }
        }

        if (mode == ParticleSystem::Mode::GRAVITY) {
            for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(p.radialAccel[i], 1.0f + 0.5f * r.next());
            for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(p.tangentialAccel[i], 2.0f + 0.25f * r.next());
            // Angle and speed alternate per particle here, unlike the passes above. Separate
            // statements fix the angle as the first draw, which two calls inside one expression
            // would not guarantee.
            for (int i = 0; i < n; ++i) {
                const float a = (45.0f + 15.0f * r.next()) * 0.017453292f;
                const float s = 100.0f + 20.0f * r.next();
                EXPECT_FLOAT_EQ(p.dirX[i], std::cos(a) * s);
                EXPECT_FLOAT_EQ(p.dirY[i], std::sin(a) * s);
            }
        } else {
            float radius[n];
            // The assignment inside the check stores the expected birth radius, which the
            // deltaRadius pass needs after the angles and angular speeds have been drawn.
            for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(p.radius[i], radius[i] = 50.0f + 10.0f * r.next());
            for (int i = 0; i < n; ++i)
                EXPECT_FLOAT_EQ(p.angle[i], (45.0f + 15.0f * r.next()) * 0.017453292f);
            for (int i = 0; i < n; ++i)
                EXPECT_FLOAT_EQ(p.angularSpeed[i], (180.0f + 30.0f * r.next()) * 0.017453292f);
            for (int i = 0; i < n; ++i)
                EXPECT_FLOAT_EQ(p.deltaRadius[i], ((5.0f + 1.0f * r.next()) - radius[i]) / ttl[i]);
        }
    }
}

// One row of hand-computed motion. The particle is born in the first step and already moves in it,
// so n steps mean n moves of a quarter second.
struct MotionCase
{
    const char* name;
    ParticleSystem::Mode mode;
    int yCoordFlipped;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*configure)(ParticleSystem*);
    int steps;
    Vec2 position;     // of the one particle after the steps
    Color4F color;     // and its colour
    float size;
    float rotation;
};

// Rows that set no colour or size expect a default Color4F() and 0, so they also depend on the
// emitter's defaults.
const MotionCase kMotionCases[] = {
    // Emitted straight up at 8 points/s under a pull of 4 down: after k
    // quarter-second steps dir.y = 8 - k and y = 0.25 * sum(8 - j, j = 1..k).
    {"gravity rising", ParticleSystem::Mode::GRAVITY, 1,
     [](ParticleSystem* e) {
         // Velocity changes before position: 0.25 * (7 + 6 + 5 + 4) = 5.5. Moving first would give
         // 6.5.
         e->setAngle(90.0f);
         e->setSpeed(8.0f);
         e->setGravity(Vec2(0.0f, -4.0f));
         // Four steps are 1 s of a 10 s life, so a tenth of each change has happened: red 1 to
         // 0.9, size 4 to 6, spin 0 to 10.
         e->setStartColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
         e->setEndColor(Color4F(0.0f, 0.0f, 1.0f, 0.0f));
         e->setStartSize(4.0f);
         e->setEndSize(24.0f);
         e->setStartSpin(0.0f);
         e->setEndSpin(100.0f);
     },
     4, Vec2(0.0f, 5.5f), Color4F(0.9f, 0.0f, 0.1f, 0.9f), 6.0f, 10.0f},
    // Born at (3, 4): radial (0.6, 0.8), tangential (-0.8, 0.6); with
    // accelerations 10 and 5 the push is (2, 11) for one quarter second.
    {"radial and tangential", ParticleSystem::Mode::GRAVITY, 1,
     [](ParticleSystem* e) {
         // The push (2, 11) adds (0.5, 2.75) to the velocity in 0.25 s, which moves the particle
         // by (0.125, 0.6875) in the same step.
         e->setSourcePosition(Vec2(3.0f, 4.0f));
         e->setRadialAccel(10.0f);
         e->setTangentialAccel(5.0f);
         e->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
         e->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
         e->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
         e->setStartSize(3.0f);
     },
     1, Vec2(3.125f, 4.6875f), Color4F(0.5f, 0.5f, 0.5f, 0.5f), 3.0f, 0.0f},
    // The flip mirrors gravity-mode motion on both axes.
    {"radial and tangential flipped", ParticleSystem::Mode::GRAVITY, -1,
     [](ParticleSystem* e) {
         // The displacement (0.125, 0.6875) is subtracted instead of added; the birth position (3,
         // 4) itself is not mirrored.
         e->setSourcePosition(Vec2(3.0f, 4.0f));
         e->setRadialAccel(10.0f);
         e->setTangentialAccel(5.0f);
     },
     1, Vec2(2.875f, 3.3125f), Color4F(), 0.0f, 0.0f},
    // Radius 10 growing to 20 over the 10 s life, a quarter turn a second:
    // after one quarter second the angle is pi/8 and the radius 10.25, the
    // particle opposite its emission angle.
    {"radius spiral", ParticleSystem::Mode::RADIUS, 1,
     [](ParticleSystem* e) {
         e->setStartRadius(10.0f);
         e->setEndRadius(20.0f);
         e->setRotatePerSecond(90.0f);
     },
     1, Vec2(-std::cos(0.39269908f) * 10.25f, -std::sin(0.39269908f) * 10.25f), Color4F(), 0.0f, 0.0f},
    // Only y mirrors in radius mode.
    {"radius spiral flipped", ParticleSystem::Mode::RADIUS, -1,
     [](ParticleSystem* e) {
         e->setStartRadius(10.0f);
         e->setEndRadius(20.0f);
         e->setRotatePerSecond(90.0f);
     },
     1, Vec2(-std::cos(0.39269908f) * 10.25f, std::sin(0.39269908f) * 10.25f), Color4F(), 0.0f, 0.0f},
    // End radius -1 keeps the birth radius: four quarter steps, half a turn.
    {"radius circle", ParticleSystem::Mode::RADIUS, 1,
     [](ParticleSystem* e) {
         e->setStartRadius(10.0f);
         // Taken as an ordinary radius, -1 would shrink the circle by 1.1 a second and leave 8.9
         // after these four steps. The angle goes from 180 to 360 degrees, and the opposite point
         // is (-10, 0).
         e->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
         e->setRotatePerSecond(180.0f);
         e->setAngle(180.0f);
     },
     4, Vec2(-10.0f, 0.0f), Color4F(), 0.0f, 0.0f},
};

// Keeps the parameter's bytes out of the test names.
void PrintTo(const MotionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Inherits the seeding, cleanup and steady() helper and adds the table row as parameter.
class ParticleMotionTest : public ParticleSystemTest, public ::testing::WithParamInterface<MotionCase>
{
};

TEST_P(ParticleMotionTest, OneParticleAfterFixedSteps)
{
    const MotionCase& c = GetParam();
    // With a capacity of 1 the first step fills the system, so later steps add nothing and slot 0
    // stays the particle under test.
    Emitter* e = steady(1);
    e->setEmitterMode(c.mode);
    e->setYCoordFlipped(c.yCoordFlipped);
    e->setPositionType(ParticleSystem::PositionType::GROUPED);
    // Runs after the common settings, so a row can override them.
    c.configure(e);
    steps(e, c.steps);

    ASSERT_EQ(e->getParticleCount(), 1);
    const ParticleArrays& p = e->getParticles();
    EXPECT_NEAR(p.posX[0], c.position.x, 1e-4f);
    EXPECT_NEAR(p.posY[0], c.position.y, 1e-4f);
    EXPECT_NEAR(p.colorR[0], c.color.r, 1e-5f);
    EXPECT_NEAR(p.colorG[0], c.color.g, 1e-5f);
    EXPECT_NEAR(p.colorB[0], c.color.b, 1e-5f);
    EXPECT_NEAR(p.colorA[0], c.color.a, 1e-5f);
    EXPECT_NEAR(p.size[0], c.size, 1e-4f);
    EXPECT_NEAR(p.rotation[0], c.rotation, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ParticleModes, ParticleMotionTest, ::testing::ValuesIn(kMotionCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "gravity rising" becomes "gravity_rising". Row names must stay
                             // unique after this change.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(ParticleSystemTest, EmissionFollowsTheRateAndStopsAtTheCapacity)
{
    Emitter* e = steady(3);
    // Counts after each quarter-second step at 4 particles a second (life 10).
    const int expected[] = {1, 2, 3, 3, 3};
    for (int count : expected) {
        e->update(0.25f);
        EXPECT_EQ(e->getParticleCount(), count);
    }
    // While full the counter did not grow: a free slot takes one more step.
    e->resetSystem();
    // The zero-length step clears the particles ended by the reset. Two steps ran while the system
    // was full; had they been saved up as owed births, new particles would appear here.
    e->update(0.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1);

    // Inactive or without a rate nothing is emitted, but the living age.
    e->stopSystem();
    EXPECT_FALSE(e->isActive());
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1);
    // The birth step and the step after stopSystem() each took 0.25 s from the 10 s life.
    EXPECT_NEAR(e->getParticles().timeToLive[0], 9.5f, 1e-5f);
    e->resetSystem();
    e->setEmissionRate(0.0f);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PausedEmissionsDrainTheCounterWithoutABurstOnResume)
{
    Emitter* e = steady(10);
    e->pauseEmissions();
    EXPECT_TRUE(e->isPaused());
    // One paused second at this rate would be worth four particles. The step after resuming must
    // yield one, not five.
    steps(e, 4);
    EXPECT_EQ(e->getParticleCount(), 0);
    e->resumeEmissions();
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1);
}

TEST_F(ParticleSystemTest, DurationEndsEmission)
{
    Emitter* e = steady(10);
    e->setDuration(0.0f);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1) << "emits in its first step";
    EXPECT_FALSE(e->isActive()) << "and stops at the end of it";
    // Stopping also sets the elapsed time back to zero, although the step was 0.25 s long.
    EXPECT_EQ(e->getElapsed(), 0.0f);
    steps(e, 4);
    EXPECT_EQ(e->getParticleCount(), 1);

    Emitter* endless = steady(100);
    steps(endless, 40);
    EXPECT_TRUE(endless->isActive());
}

TEST_F(ParticleSystemTest, ResetKillsTheLivingAtTheNextStepOnly)
{
    Emitter* e = steady(10);
    steps(e, 3);
    ASSERT_EQ(e->getParticleCount(), 3);
    // The reset ends the particles' remaining life but leaves them counted until an update removes
    // them. That update bears the new particle behind them, and the packing then brings it to slot
    // 0.
    e->resetSystem();
    // The step emits one new particle and ends the three older ones.
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1);
    EXPECT_NEAR(e->getParticles().timeToLive[0], 9.75f, 1e-5f);
}

// Deaths keep the living range packed: which particles survive, in which
// slots. Particles are told apart by their birth x.
TEST_F(ParticleSystemTest, DeathsMoveTheLastLivingParticleIntoTheHole)
{
    // Lives are listed in birth order, and the index doubles as birth x, so a survivor's x tells
    // which entry it was.
    struct Case
    {
        std::vector<float> lives;
        std::vector<float> survivors; // birth x by slot
    };
    // In the third row slot 1 dies and takes the particle from slot 3; slot 2 is then last and is
    // simply dropped, leaving {0, 3}. The second row shows that order is not kept. In the fourth,
    // a particle moved into a hole is dead too and must not survive.
    const Case cases[] = {
        {{10, 10, 0.1f}, {0, 1}},
        {{0.1f, 10, 10}, {2, 1}},
        {{10, 0.1f, 0.1f, 10}, {0, 3}},
        {{0.1f, 0.1f, 0.1f}, {}},
        {{10}, {0}},
    };
    for (const Case& c : cases) {
        // The system is created exactly full, so the step has no free slot for a birth that could
        // blur the result.
        Emitter* e = Emitter::create(int(c.lives.size()));
        e->setEmitterMode(ParticleSystem::Mode::GRAVITY);
        e->setPositionType(ParticleSystem::PositionType::GROUPED);
        for (size_t i = 0; i < c.lives.size(); ++i) {
            e->setLife(c.lives[i]);
            e->setSourcePosition(Vec2(float(i), 0.0f));
            e->addParticles(1);
        }
        // 0.2 s outlasts the lives of 0.1 s and leaves those of 10 s running.
        e->update(0.2f);
        ASSERT_EQ(e->getParticleCount(), int(c.survivors.size()));
        for (size_t i = 0; i < c.survivors.size(); ++i)
            EXPECT_EQ(e->getParticles().posX[i], c.survivors[i]) << "slot " << i;
    }
}

TEST_F(ParticleSystemTest, BirthDetails)
{
    // Emitted straight up, turned to face its motion.
    Emitter* up = steady(1);
    up->setAngle(90.0f);
    up->setSpeed(10.0f);
    up->setRotationIsDir(true);
    up->addParticles(1);
    // Angles of motion run counterclockwise while sprite rotation runs clockwise, hence the minus
    // sign.
    EXPECT_NEAR(up->getParticles().rotation[0], -90.0f, 1e-3f);

    // A particle at the origin gets no radial or tangential push.
    Emitter* still = steady(1);
    // At the origin the radial direction has zero length. Normalising it blindly would give NaN,
    // which the equality checks below would catch.
    still->setRadialAccel(100.0f);
    still->setTangentialAccel(100.0f);
    still->update(0.25f);
    EXPECT_EQ(still->getParticles().posX[0], 0.0f);
    EXPECT_EQ(still->getParticles().posY[0], 0.0f);

    // The birth reference by position type, with the node at (7, 9) inside
    // a parent at (100, 0).
    const struct
    {
        ParticleSystem::PositionType type;
        Vec2 reference;
    } references[] = {
        {ParticleSystem::PositionType::FREE, Vec2(107.0f, 9.0f)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(7.0f, 9.0f)},
        {ParticleSystem::PositionType::GROUPED, Vec2(0.0f, 0.0f)},
    };
    for (const auto& r : references) {
        Node* parent = Node::create();
        parent->setPosition(100.0f, 0.0f);
        Emitter* e = steady(1);
        // The node is placed and parented before the birth because the reference is recorded at
        // that moment. FREE adds the parent's offset, 100 + 7 = 107; RELATIVE takes the position
        // within the parent.
        e->setPosition(7.0f, 9.0f);
        parent->addChild(e);
        e->setPositionType(r.type);
        e->addParticles(1);
        EXPECT_NEAR(e->getParticles().startPosX[0], r.reference.x, 1e-4f);
        EXPECT_NEAR(e->getParticles().startPosY[0], r.reference.y, 1e-4f);
    }
}

TEST_F(ParticleSystemTest, UnboundedRatesNeverTurnIntoNaNs)
{
    // Zero particles over zero life would be 0 / 0, a NaN; the answer is a rate of 0 instead.
    EXPECT_EQ(ParticleSystem::emissionRateFor(0, 0.0f), 0.0f);
    EXPECT_EQ(ParticleSystem::emissionRateFor(10, 2.0f), 5.0f);
    EXPECT_TRUE(std::isinf(ParticleSystem::emissionRateFor(10, 0.0f)));
    EXPECT_TRUE(std::isinf(ParticleSystem::emissionRateFor(10, -1.0f)));

    // A life span of 0: every step with time in it fills the system, and
    // every such particle dies in the step that bore it.
    Emitter* e = steady(5);
    e->setLife(0.0f);
    e->setEmissionRate(ParticleSystem::emissionRateFor(5, 0.0f));
    // An infinite rate times a zero step is NaN in floating point, so this step checks that no
    // birth comes of it.
    e->update(0.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 0);
    // The rate stays infinite after the life changes, so a single step fills the five slots, and
    // now the particles outlive it.
    e->setLife(1.0f);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 5);
}

TEST_F(ParticleSystemTest, AutoRemoveOnFinishLeavesTheParentWhenTheLastParticleDies)
{
    Node* parent = Node::create();
    Emitter* e = steady(1);
    // The first step leaves 0.05 s of life and passes the 0.1 s duration, so emission is over
    // while one particle lives. The second step kills it and triggers the removal.
    e->setLife(0.3f);
    e->setDuration(0.1f);
    e->setAutoRemoveOnFinish(true);
    parent->addChild(e);
    e->update(0.25f);
    EXPECT_EQ(e->getParticleCount(), 1);
    EXPECT_EQ(e->getParent(), parent);
    // Holds the emitter across the update that detaches it, so getParent() can still be read
    // afterwards.
    e->retain();
    e->update(0.25f);
    EXPECT_EQ(e->getParent(), nullptr);
    e->release();

    // A system that never had a particle stays.
    Emitter* idle = Emitter::create(1);
    idle->setAutoRemoveOnFinish(true);
    parent->addChild(idle);
    idle->update(0.25f);
    EXPECT_EQ(idle->getParent(), parent);
}

TEST_F(ParticleSystemTest, CapacityIsChecked)
{
    Emitter* e = Emitter::create(2);
    EXPECT_EQ(e->getParticles().getCapacity(), 2);
    EXPECT_FALSE(e->initWithTotalParticles(-1));
    EXPECT_FALSE(e->initWithTotalParticles(ParticleSystem::kMaxParticles + 1));
    // Zero is a valid capacity, unlike the two refused values. With no slots, both the explicit
    // request for 3 and a rate of 100 over one second come to nothing.
    ASSERT_TRUE(e->initWithTotalParticles(0));
    e->setEmissionRate(100.0f);
    e->addParticles(3);
    e->update(1.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, BlendFunctionFollowsTheTexture)
{
    Emitter* e = Emitter::create(1);
    EXPECT_EQ(e->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    e->setBlendAdditive(true);
    EXPECT_TRUE(e->isBlendAdditive());
    // Leaving additive mode picks a blend function afresh; with no texture to consult it is the
    // premultiplied one. A function set explicitly, as below, is kept as given.
    e->setBlendAdditive(false);
    EXPECT_EQ(e->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << "no texture";
    e->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(e->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

} // namespace
} // namespace ember
