/*
 * Proves only that ember/ember.h compiles, since the body checks nothing at run time.
 */
#include <gtest/gtest.h>

#include "ember/ember.h"

TEST(Smoke, UmbrellaHeaderCompiles)
{
    SUCCEED();
}
