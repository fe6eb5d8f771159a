// Umbrella header: every public header of the engine.
// Written by tools/gen_umbrella.py; run it after adding a header.
#pragma once

// base
#include "ember/base/AsyncTaskPool.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Base64.h"
#include "ember/base/Console.h"
#include "ember/base/Data.h"
#include "ember/base/Director.h"
#include "ember/base/Event.h"
#include "ember/base/EventAcceleration.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventDispatcher.h"
#include "ember/base/EventFocus.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/EventListener.h"
#include "ember/base/EventListenerAcceleration.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/EventTouch.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/base/Log.h"
#include "ember/base/Map.h"
#include "ember/base/RandomHelper.h"
#include "ember/base/Ref.h"
#include "ember/base/RefArray.h"
#include "ember/base/Scheduler.h"
#include "ember/base/ScriptHooks.h"
#include "ember/base/StringUtils.h"
#include "ember/base/Touch.h"
#include "ember/base/UTFConversion.h"
#include "ember/base/Utils.h"
#include "ember/base/Value.h"
#include "ember/base/Vector.h"
#include "ember/base/Version.h"
#include "ember/base/ZipUtils.h"

// math
#include "ember/math/AffineTransform.h"
#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/GeometryText.h"
#include "ember/math/Mat4.h"
#include "ember/math/Math.h"
#include "ember/math/MathUtil.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec2.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"

// 2d
#include "ember/2d/Action.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/ActionTweenFunctions.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Component.h"
#include "ember/2d/ComponentContainer.h"
#include "ember/2d/Node.h"
#include "ember/2d/ProtectedNode.h"
#include "ember/2d/Scene.h"

// renderer
#include "ember/renderer/PixelFormat.h"

// platform
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/platform/PropertyList.h"

// platform/image
#include "ember/platform/image/ImageCapabilities.h"
#include "ember/platform/image/NinePatchImageParser.h"

// platform/linux
#include "ember/platform/linux/FileUtilsLinux.h"
