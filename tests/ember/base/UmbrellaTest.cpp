#include <gtest/gtest.h>

#include "ember/ember.h"

// Every public header must compile on its own and together with the others.
TEST(Umbrella, HeaderCompiles)
{
    SUCCEED();
}
