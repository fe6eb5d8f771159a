// A fight for the skills: the behaviour fixture with the board's skill
// journal kept, casts laid out as the action step leaves them, and the frame
// at which each step of a cast ran.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "BehaviourTestSupport.h"

namespace battletest {

// The frame in which an action of that many seconds (times the battle
// speed) ends, counted from the cast: the first step only starts it.
inline int endFrame(float seconds)
{
    return static_cast<int>(std::ceil(seconds * 60.0f - 0.001f)) + 1;
}

class SkillTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        board->skillJournal = &journal;
    }

    void TearDown() override
    {
        if (stepper) board->skillJournal = nullptr;
        BehaviourTest::TearDown();
    }

    // The caster ready to cast at a target with the given skill targets and
    // repeats, as the skill's target selection leaves it.
    static void readySkill(Unit* caster, std::int32_t skill, Unit* target,
                           const std::vector<Unit*>& targets = {}, std::int32_t repeatMode = 0,
                           std::int32_t repeatCount = 0)
    {
        aimAt(caster, target, skill);
        caster->battle.actionPhase = kPhaseBusy;
        caster->skillTargets.clear();
        for (Unit* unit : targets) caster->skillTargets.pushBack(unit);
        caster->battle.repeatMode = repeatMode;
        caster->battle.repeatCount = repeatCount;
    }

    struct Step
    {
        std::string what;
        int frame;
    };

    // Steps frame by frame until `last` is journalled (or `most` frames);
    // each journal entry from now on with the frame it came in (0: at once).
    std::vector<Step> runCast(const std::string& last = "closed", int most = 180)
    {
        std::vector<Step> steps;
        std::size_t seen = 0;
        const auto collect = [&](int frame) {
            for (; seen < journal.size(); ++seen) steps.push_back({journal[seen], frame});
        };
        collect(0);
        for (int frame = 1; frame <= most; ++frame) {
            if (!steps.empty() && steps.back().what == last) break;
            stepper->step();
            collect(frame);
        }
        return steps;
    }

    // Casts the skill as laid out and runs it.
    std::vector<Step> cast(Unit* caster, std::int32_t skill, const std::string& last = "closed",
                           int most = 180)
    {
        journal.clear();
        board->toSkillAction(caster, skill);
        return runCast(last, most);
    }

    // The frame of the first step of that name; -1 when it never ran.
    static int frameOf(const std::vector<Step>& steps, const std::string& what)
    {
        for (const Step& step : steps) {
            if (step.what == what) return step.frame;
        }
        return -1;
    }

    static int countOf(const std::vector<Step>& steps, const std::string& what)
    {
        int count = 0;
        for (const Step& step : steps) count += step.what == what ? 1 : 0;
        return count;
    }

    std::vector<std::string> journal;
};

} // namespace battletest
