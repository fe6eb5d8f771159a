// Umbrella header: every public header of the engine.
#pragma once

// base
#include "ember/base/AsyncTaskPool.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Map.h"
#include "ember/base/Ref.h"
#include "ember/base/RefArray.h"
#include "ember/base/Scheduler.h"
#include "ember/base/ScriptHooks.h"
#include "ember/base/Vector.h"
