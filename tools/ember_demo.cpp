// A small console program that exercises what the engine has so far. It
// stands in for the game until the game can start on its own.
#include "ember/ember.h"

int main()
{
    using namespace ember;

    log("%s: the engine's foundation is built; the game is not playable yet.", emberVersion());

    ValueMap unit;
    unit["class"] = Value("Knight");
    unit["level"] = Value(12);
    unit["position"] = Value(ValueVector{Value(3), Value(7)});
    log("A value map as the engine describes it:%s", Value(unit).getDescription().c_str());

    Mat4 rotation;
    Mat4::createRotation(Quaternion(Vec3(0.0f, 0.0f, 1.0f), 3.14159265f / 2.0f), &rotation);
    Vec3 point;
    rotation.transformPoint(Vec3(1.0f, 0.0f, 0.0f), &point);
    log("(1, 0, 0) turned a quarter round Z: (%.1f, %.1f, %.1f)", point.x, point.y, point.z);

    PoolManager::destroyInstance();
    return 0;
}
