// The simulator's tests run against the tables the build generates, with
// settings, saves and the game's log in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesignCurve.h"
#include "SimEnvironment.h"

class SimFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(curve.load(GAME_DESIGN_TABLE, error)) << error;
        env = std::make_unique<SimEnvironment>(GAME_CONTENT_DIR, "", false);
        ASSERT_TRUE(env->ready()) << env->error();
    }

    void TearDown() override { env.reset(); }

    DesignCurve curve;
    std::unique_ptr<SimEnvironment> env;
};
