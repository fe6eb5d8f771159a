// Umbrella header: every public header of the engine.
#pragma once

// base
#include "ember/base/AsyncTaskPool.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Base64.h"
#include "ember/base/Console.h"
#include "ember/base/Data.h"
#include "ember/base/Log.h"
#include "ember/base/Map.h"
#include "ember/base/RandomHelper.h"
#include "ember/base/Ref.h"
#include "ember/base/RefArray.h"
#include "ember/base/Scheduler.h"
#include "ember/base/ScriptHooks.h"
#include "ember/base/StringUtils.h"
#include "ember/base/UTFConversion.h"
#include "ember/base/Utils.h"
#include "ember/base/Value.h"
#include "ember/base/Vector.h"
#include "ember/base/Version.h"
#include "ember/base/ZipUtils.h"

// math
#include "ember/math/Math.h"
