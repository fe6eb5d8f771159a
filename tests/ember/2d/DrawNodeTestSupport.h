#include "support/HeadlessScene.h"
