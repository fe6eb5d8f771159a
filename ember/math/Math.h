// Every value type of the math module.
#pragma once

#include "ember/math/AffineTransform.h"
#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/GeometryText.h"
#include "ember/math/Mat4.h"
#include "ember/math/MathUtil.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec2.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"
