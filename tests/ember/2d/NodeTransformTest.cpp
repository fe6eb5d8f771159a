/*
 * Checks the matrices a node builds from position, anchor, rotation, scale, skew and an optional
 * extra transform, and how they combine with a parent's. The first tests compare points worked out
 * by hand, along with bounding boxes, world conversions and dirty flags. The later ones take a
 * table of poses, build the expected matrix from separate factors, and compare it with the node's
 * local matrix and with the result of composing it with several parents. Plain translations are
 * compared exactly, while products get a tolerance for rounding.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingNode.h"
#include "ember/2d/Scene.h"
#include "ember/math/Quaternion.h"

namespace ember::test {
namespace {

constexpr float kTolerance = 1e-4f;

// Maps a point of the node's plane (z = 0) and drops the resulting z, so depth does not show up in
// tests that use this.
Vec2 apply(const Mat4& m, float x, float y)
{
    Vec3 out;
    m.transformPoint(Vec3(x, y, 0.0f), &out);
    return {out.x, out.y};
}

// Both arguments are copied once into locals, so an expression passed in is evaluated a single
// time; the do/while makes the macro behave as one statement.
#define EXPECT_VEC2_NEAR(got, want)                                                                            \
    do {                                                                                                       \
        const Vec2 g_ = (got), w_ = (want);                                                                    \
        EXPECT_NEAR(g_.x, w_.x, kTolerance);                                                                   \
        EXPECT_NEAR(g_.y, w_.y, kTolerance);                                                                   \
    } while (0)

class NodeTransformTest : public NodeTestBase
{
};

// Each row configures a fresh node and checks where two local points land in
// the parent's space.
struct TransformCase
{
    const char* name;
    // Runs on a newly created node, so whatever it does not set keeps its default.
    std::function<void(Node*)> configure;
    // This image and the two below fix the whole mapping of the plane: the origin gives the move,
    // the differences from it give the images of the two axes.
    Vec2 origin;   // image of (0, 0)
    Vec2 unitX;    // image of (1, 0)
    Vec2 unitY;    // image of (0, 1)
};

TEST_F(NodeTransformTest, LocalTransformTable)
{
    const TransformCase cases[] = {
        {"anchor", [](Node* n) {
             // The anchor sits at (20, 10) in the node, half of 40 × 20, and lands on the
             // position: the origin goes to (100 − 20, 50 − 10) = (80, 40).
             n->setPosition(100.0f, 50.0f);
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setContentSize(Size(40.0f, 20.0f));
         }, {80.0f, 40.0f}, {81.0f, 40.0f}, {80.0f, 41.0f}},
        {"anchor ignored for position", [](Node* n) {
             n->setPosition(100.0f, 50.0f);
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setContentSize(Size(40.0f, 20.0f));
             // The position now places the node's origin instead of its anchor, so the 20 and 10
             // are no longer taken off.
             n->setIgnoreAnchorPointForPosition(true);
         }, {100.0f, 50.0f}, {101.0f, 50.0f}, {100.0f, 51.0f}},
        {"rotation turns clockwise", [](Node* n) {
             n->setPosition(10.0f, 0.0f);
             // With y pointing up, a clockwise quarter turn sends the x axis to (0, −1) and the y
             // axis to (1, 0); the position adds 10 to x.
             n->setRotation(90.0f);
         }, {10.0f, 0.0f}, {10.0f, -1.0f}, {11.0f, 0.0f}},
        {"scale about the anchor", [](Node* n) {
             n->setContentSize(Size(10.0f, 10.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(5.0f, 5.0f);
             // The anchor (5, 5) stays where the position puts it, so the origin lies at 5 − 2 × 5
             // = −5 and 5 − 3 × 5 = −10.
             n->setScale(2.0f, 3.0f);
         }, {-5.0f, -10.0f}, {-3.0f, -10.0f}, {-5.0f, -7.0f}},
        {"skew x", [](Node* n) { n->setSkewX(45.0f); }, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}},
        {"skew y", [](Node* n) { n->setSkewY(45.0f); }, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
        {"rotation skew x turns the y axis", [](Node* n) { n->setRotationSkewX(90.0f); },
         {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}},
        {"rotation skew y turns the x axis", [](Node* n) { n->setRotationSkewY(90.0f); },
         {0.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}},
    };
    for (const TransformCase& c : cases) {
        Node* n = Node::create();
        c.configure(n);
        const Mat4& m = n->getNodeToParentTransform();
        // The first entry spells out the pair type, from which the braced entries after it take
        // theirs.
        for (auto [local, expected] : {std::pair{Vec2(0, 0), c.origin}, {Vec2(1, 0), c.unitX}, {Vec2(0, 1), c.unitY}}) {
            const Vec2 got = apply(m, local.x, local.y);
            EXPECT_NEAR(got.x, expected.x, kTolerance) << c.name << " at (" << local.x << "," << local.y << ")";
            EXPECT_NEAR(got.y, expected.y, kTolerance) << c.name << " at (" << local.x << "," << local.y << ")";
        }
    }
}

TEST_F(NodeTransformTest, BoundingBoxes)
{
    Node* n = Node::create();
    n->setPosition(100.0f, 50.0f);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Size(40.0f, 20.0f));
    EXPECT_EQ(n->getBoundingBox(), Rect(80.0f, 40.0f, 40.0f, 20.0f));

    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->getBoundingBox().origin, Vec2(100.0f, 50.0f));

    n->setIgnoreAnchorPointForPosition(false);
    n->setRotation(90.0f);
    // The 40 × 20 box turns about its anchor at (100, 50) and becomes 20 wide and 40 high, so its
    // corner lies at (100 − 10, 50 − 20) = (90, 30).
    const Rect rotated = n->getBoundingBox();
    EXPECT_NEAR(rotated.origin.x, 90.0f, kTolerance);
    EXPECT_NEAR(rotated.origin.y, 30.0f, kTolerance);
    EXPECT_NEAR(rotated.size.width, 20.0f, kTolerance);
    EXPECT_NEAR(rotated.size.height, 40.0f, kTolerance);
}

TEST_F(NodeTransformTest, RotationAndQuaternionStayInStep)
{
    Node* n = Node::create();
    n->setRotation(90.0f);
    // Rotation is clockwise while a quaternion about z turns counterclockwise, so 90 degrees
    // becomes −90: z = sin(−45°) and w = cos(−45°).
    const Quaternion q = n->getRotationQuat();
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, -0.7071068f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);

    Node* m = Node::create();
    m->setRotationQuat(q);
    // The angle is recovered from the quaternion by trigonometry, hence the wider tolerance. Both
    // skew-rotations have to be set, or the node would come out sheared.
    EXPECT_NEAR(m->getRotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(m->getRotationSkewY(), 90.0f, 1e-3f);

    m->setRotation3D(Vec3(30.0f, 0.0f, 0.0f));
    // A quaternion holds the sine of half the angle: 15 degrees for a turn of 30, converted to
    // radians by π / 180.
    EXPECT_NEAR(m->getRotationQuat().x, std::sin(15.0f * 0.017453292f), 1e-6f);
    EXPECT_EQ(m->getRotation3D(), Vec3(30.0f, 0.0f, 0.0f));

    // Skew-rotated: setting the unchanged X skew is ignored and the
    // quaternion carries no Z part.
    Node* s = Node::create();
    s->setRotationSkewY(30.0f);
    s->setRotation(0.0f);
    EXPECT_EQ(s->getRotationSkewY(), 30.0f);
    EXPECT_EQ(s->getRotationQuat(), Quaternion::IDENTITY);
}

TEST_F(NodeTransformTest, SettersIgnoreUnchangedValues)
{
    RecordingNode* n = node("n");
    n->setScaleZ(4.0f);
    // The form with two factors leaves the z scale alone, which the next line checks.
    n->setScale(2.0f, 3.0f);
    EXPECT_EQ(n->getScaleZ(), 4.0f);
    // A uniform scale, so that the first entry of the table below repeats a value the node already
    // has.
    n->setScale(2.0f);
    // This visit uses up the dirtiness left by the setup; otherwise the first case would report
    // flags it did not cause.
    n->visit(nullptr, Mat4::IDENTITY, 0);

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change unchanged[] = {
        {"scale", [n] { n->setScale(2.0f); }},
        {"position", [n] { n->setPosition(n->getPosition()); }},
        {"anchor within epsilon", [n] { n->setAnchorPoint(Vec2(1e-8f, 1e-8f)); }},
        {"content size within epsilon", [n] { n->setContentSize(Size(1e-8f, 0.0f)); }},
        {"rotation", [n] { n->setRotation(0.0f); }},
        {"skew", [n] { n->setSkewX(0.0f); }},
        {"visible", [n] { n->setVisible(true); }},
    };
    for (const Change& c : unchanged) {
        c.apply();
        // The parent flags passed in are 0, so any flag seen in the draw comes from the node
        // itself.
        n->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(n->lastDrawFlags, 0u) << c.name;
    }
    // A step well beyond the epsilon must mark the node dirty, even though with a content size of
    // zero the matrix comes out the same.
    n->setAnchorPoint(Vec2(0.5f, 0.0f));
    n->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(n->lastDrawFlags, FLAGS_TRANSFORM_DIRTY);
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentSize)
{
    RecordingNode* parent = node("parent");
    RecordingNode* child = node("child");
    parent->setContentSize(Size(200.0f, 100.0f));
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // The position is derived during the visit: 0.5 × 200 = 100 and 0.5 × 100 = 50. It has to
    // happen before the child's transform is composed, since the same visit must already draw at x
    // = 100.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100.0f, 50.0f));
    EXPECT_FLOAT_EQ(child->lastDrawTransform.m[12], 100.0f);

    parent->setContentSize(Size(400.0f, 100.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 50.0f));

    // A plain position switches the derivation off.
    child->setPosition(1.0f, 1.0f);
    parent->setContentSize(Size(10.0f, 10.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(1.0f, 1.0f));
}

TEST_F(NodeTransformTest, WorldTransformsIncludeTheRoot)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    scene->setPosition(1000.0f, 0.0f);
    Node* layer = Node::create();
    Node* leaf = Node::create();
    scene->addChild(layer);
    layer->addChild(leaf);
    layer->setPosition(100.0f, 0.0f);
    layer->setScale(2.0f);
    leaf->setPosition(10.0f, 5.0f);

    // The leaf moves (1, 1) to (11, 6), the layer doubles that and adds 100 to give (122, 12), and
    // the scene's own 1000 makes it (1122, 12).
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2(1.0f, 1.0f)), Vec2(1122.0f, 12.0f));
    EXPECT_VEC2_NEAR(leaf->convertToNodeSpace(Vec2(1122.0f, 12.0f)), Vec2(1.0f, 1.0f));
    // The chain stops below the given ancestor: (10, 5) × 2 + (100, 0) = (120, 10), without the
    // scene's 1000. With the layer as ancestor only the leaf's own move remains.
    EXPECT_EQ(apply(leaf->getNodeToParentTransform(scene), 0.0f, 0.0f), Vec2(120.0f, 10.0f));
    EXPECT_EQ(apply(leaf->getNodeToParentTransform(layer), 0.0f, 0.0f), Vec2(10.0f, 5.0f));

    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1.0f, 1.0f), affine), Vec2(1122.0f, 12.0f));
    EXPECT_VEC2_NEAR(PointApplyAffineTransform(Vec2(1122.0f, 12.0f), leaf->getWorldToNodeAffineTransform()),
                     Vec2(1.0f, 1.0f));

    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setContentSize(Size(2.0f, 2.0f));
    // The AR forms measure from the anchor, which lies at (1, 1) in the leaf and lands on its
    // position (10, 5). The layer takes that to (120, 10) and the scene to (1120, 10).
    EXPECT_EQ(leaf->convertToWorldSpaceAR(Vec2::ZERO), Vec2(1120.0f, 10.0f));
    EXPECT_VEC2_NEAR(leaf->convertToNodeSpaceAR(Vec2(1120.0f, 10.0f)), Vec2::ZERO);
}

TEST_F(NodeTransformTest, ScaledToZeroHasNoInverseAndTakesNoPoint)
{
    Node* parent = Node::create();
    Node* n = Node::create();
    parent->addChild(n);
    n->setContentSize(Size(100.0f, 100.0f));
    n->setPosition(50.0f, 50.0f);
    EXPECT_TRUE(n->isInverseValid());
    EXPECT_VEC2_NEAR(n->convertToNodeSpace(Vec2(60.0f, 60.0f)), Vec2(10.0f, 10.0f));

    n->setScale(0.0f);
    EXPECT_FALSE(n->isInverseValid());
    const Rect area(0.0f, 0.0f, 100.0f, 100.0f);
    const Vec2 local = n->convertToNodeSpace(Vec2(50.0f, 50.0f));
    EXPECT_TRUE(std::isnan(local.x) && std::isnan(local.y));
    EXPECT_FALSE(area.containsPoint(local));
    EXPECT_TRUE(std::isnan(n->getParentToNodeTransform().m[0]));
    EXPECT_TRUE(std::isnan(n->getWorldToNodeAffineTransform().a));
    EXPECT_TRUE(std::isnan(n->getParentToNodeAffineTransform().tx));

    // The failed inversion must not stick: once the scale is back, the inverse is computed anew.
    n->setScale(1.0f);
    EXPECT_TRUE(n->isInverseValid());
    EXPECT_VEC2_NEAR(n->convertToNodeSpace(Vec2(60.0f, 60.0f)), Vec2(10.0f, 10.0f));
}

TEST_F(NodeTransformTest, AdditionalTransformAppliesInTheNodesSpace)
{
    Node* n = Node::create();
    n->setPosition(100.0f, 50.0f);
    n->setScale(2.0f);
    Mat4 shift;
    Mat4::createTranslation(10.0f, 0.0f, 0.0f, &shift);
    n->setAdditionalTransform(&shift);
    // The shift is applied before the node's own scale, so 10 becomes 20 and the origin lands at
    // 100 + 2 × 10 = 120.
    EXPECT_EQ(apply(n->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(120.0f, 50.0f));
    // The inverse has to undo the extra transform as well as the node's own part.
    EXPECT_VEC2_NEAR(apply(n->getParentToNodeTransform(), 120.0f, 50.0f), Vec2(0.0f, 0.0f));

    // Removing it restores the plain transform at once.
    n->setAdditionalTransform(nullptr);
    EXPECT_EQ(apply(n->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(100.0f, 50.0f));

    Node* plain = Node::create();
    plain->setPosition(100.0f, 50.0f);
    Mat4 unscaledShift;
    Mat4::createTranslation(10.0f, 0.0f, 0.0f, &unscaledShift);
    plain->setAdditionalTransform(unscaledShift);
    EXPECT_EQ(apply(plain->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(110.0f, 50.0f));
    // A later change rebuilds the plain part and keeps the extra one.
    plain->setPositionY(60.0f);
    EXPECT_EQ(apply(plain->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(110.0f, 60.0f));
}

TEST_F(NodeTransformTest, SetNodeToParentTransformOverridesUntilTheNextChange)
{
    Node* n = Node::create();
    Mat4 given;
    Mat4::createTranslation(3.0f, 4.0f, 0.0f, &given);
    n->setNodeToParentTransform(given);
    EXPECT_EQ(n->getNodeToParentTransform(), given);
    // Any setter that changes a value rebuilds the matrix from the node's properties, and the (3,
    // 4) given above is lost.
    n->setPosition(1.0f, 1.0f);
    EXPECT_EQ(apply(n->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(1.0f, 1.0f));
}

TEST_F(NodeTransformTest, PositionForms)
{
    Node* n = Node::create();
    n->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(n->getPosition3D(), Vec3(1.0f, 2.0f, 3.0f));
    n->setPositionX(5.0f);
    n->setVertexZ(7.0f);
    float x = 0.0f, y = 0.0f;
    // Setting x alone keeps the y of 2 from the earlier call. The vertex z and the position z are
    // one value, found in m[14] of the matrix.
    n->getPosition(&x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(n->getPositionZ(), 7.0f);
    EXPECT_EQ(n->getNodeToParentTransform().m[14], 7.0f);
}

// --- the local transform against the product it stands for -----------------

// What a node is set to; the same record configures the node and builds the
// matrix expected of it.
struct Pose
{
    const char* name;
    Vec3 position{};
    Size size{};
    Vec2 anchor{};
    bool ignoreAnchor = false;
    // When not zero this stands for both skew-rotations in expectedLocal, so a pose should set
    // either this or the two below, not both.
    float rotation = 0.0f;
    float rotationSkewX = 0.0f;
    float rotationSkewY = 0.0f;
    // Goes through setRotation3D with a z angle of zero, which would cancel a turn in the plane; a
    // pose with this angle therefore leaves the in-plane angles at zero.
    float turnAboutX = 0.0f;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec2 skew{};
    bool additional = false;
};

// Relies on a default Mat4 being the identity. Matrices are stored column by column, so the move
// sits in elements 12 to 14.
Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Turns, moves and leans: the extra transform of the poses that take one.
Mat4 extraTransform()
{
    Mat4 m = translation(7.0f, -2.0f, 0.5f);
    // The x axis goes to +y and the y axis to −x, a counterclockwise quarter turn, opposite in
    // sense to a node's own positive rotation.
    m.m[0] = 0.0f;
    m.m[1] = 1.0f;
    m.m[4] = -1.0f;
    m.m[5] = 0.0f;
    // Adds a quarter of z to x, so a product that ignored the depth column would come out wrong.
    m.m[8] = 0.25f;
    return m;
}

void configure(Node* n, const Pose& p)
{
    n->setContentSize(p.size);
    n->setAnchorPoint(p.anchor);
    n->setIgnoreAnchorPointForPosition(p.ignoreAnchor);
    n->setPosition3D(p.position);
    // Angles of zero are skipped because these setters overlap: setRotation3D with a zero vector,
    // for one, would wipe out the rotation set here.
    if (p.rotation != 0.0f) n->setRotation(p.rotation);
    if (p.rotationSkewX != 0.0f) n->setRotationSkewX(p.rotationSkewX);
    if (p.rotationSkewY != 0.0f) n->setRotationSkewY(p.rotationSkewY);
    if (p.turnAboutX != 0.0f) n->setRotation3D(Vec3(p.turnAboutX, 0.0f, 0.0f));
    n->setScaleX(p.scale.x);
    n->setScaleY(p.scale.y);
    n->setScaleZ(p.scale.z);
    n->setSkewX(p.skew.x);
    n->setSkewY(p.skew.y);
    if (p.additional) n->setAdditionalTransform(extraTransform());
}

// Position × turn about x × turn in the plane × scale × skew × (−anchor),
// then the extra transform, each factor built here from its angles.
Mat4 expectedLocal(const Pose& p)
{
    const float ax = p.size.width * p.anchor.x;
    const float ay = p.size.height * p.anchor.y;
    // With the anchor ignored its offset is added here and taken off again by the last factor, so
    // without turn, scale or skew the origin lands on the position itself.
    Mat4 m = p.ignoreAnchor ? translation(p.position.x + ax, p.position.y + ay, p.position.z)
                            : translation(p.position.x, p.position.y, p.position.z);

    const float rad = 3.14159265358979f / 180.0f;
    Mat4 aboutX;
    aboutX.m[5] = std::cos(p.turnAboutX * rad);
    aboutX.m[6] = std::sin(p.turnAboutX * rad);
    aboutX.m[9] = -std::sin(p.turnAboutX * rad);
    aboutX.m[10] = std::cos(p.turnAboutX * rad);

    // Angles turn clockwise; the x axis turns by the Y skew-rotation and the
    // y axis by the X one (both by the rotation when there is one).
    const float turnOfX = (p.rotation != 0.0f ? p.rotation : p.rotationSkewY) * rad;
    const float turnOfY = (p.rotation != 0.0f ? p.rotation : p.rotationSkewX) * rad;
    // Elements 0 and 1 are the image of the x axis, 4 and 5 that of the y axis. Equal angles give
    // a rigid turn; an X angle of 90 alone lays the y axis onto (1, 0).
    Mat4 inPlane;
    inPlane.m[0] = std::cos(turnOfX);
    inPlane.m[1] = -std::sin(turnOfX);
    inPlane.m[4] = std::sin(turnOfY);
    inPlane.m[5] = std::cos(turnOfY);

    Mat4 scale;
    scale.m[0] = p.scale.x;
    scale.m[5] = p.scale.y;
    scale.m[10] = p.scale.z;

    // Element 4 adds to x in proportion to y and element 1 to y in proportion to x. A skew of 20
    // degrees in x shifts a point by tan 20° = 0.364 for each unit of height.
    Mat4 skew;
    skew.m[1] = std::tan(p.skew.y * rad);
    skew.m[4] = std::tan(p.skew.x * rad);

    // Points pass through the factors from right to left: the anchor is taken off first and the
    // position added last, so turn, scale and skew all happen about the anchor. Changing the order
    // of the factors changes the matrix.
    m = m * aboutX * inPlane * scale * skew * translation(-ax, -ay, 0.0f);
    return p.additional ? m * extraTransform() : m;
}

// The tolerance grows with the expected element and is at least 1e-4: an element of 40 may be off
// by 0.004, one of 0.5 by 0.0001.
void expectMatrixNear(const Mat4& got, const Mat4& want, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-4f * std::max(1.0f, std::fabs(want.m[i]))) << what << ", m[" << i << "]";
}

// Equal up to rounding of the same sums (four units in the last place).
void expectMatrixFloatEq(const Mat4& got, const Mat4& want, const std::string& what)
{
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], want.m[i]) << what << ", m[" << i << "]";
}

// Parents a child may have: none, a plain move, and one that turns, scales
// and has a projective bottom row, so that every column of the product counts.
std::vector<std::pair<const char*, Mat4>> parents()
{
    Mat4 general;
    // Listed column by column, so the fourth number of each group belongs to the bottom row. A
    // composition that took that row to be 0, 0, 0, 1 would fail on this parent.
    const float values[16] = {0.8f, -0.6f, 0.1f, 0.001f, 0.6f, 0.8f, -0.2f, -0.002f,
                              0.05f, 0.3f, 1.5f, 0.0005f, 40.0f, -25.0f, 3.0f, 1.25f};
    std::copy(std::begin(values), std::end(values), general.m);
    return {{"identity parent", Mat4::IDENTITY}, {"moved parent", translation(5.0f, -3.0f, 2.0f)},
            {"general parent", general}};
}

// The first four poses only move the node; the others add at least one turn, scale, skew or extra
// transform. Scaling in depth alone leaves the x and y columns untouched, and the negative y scale
// mirrors the node.
const Pose kPoses[] = {
    {.name = "moved", .position = {12.5f, -7.25f, 0.0f}},
    {.name = "moved with anchor", .position = {100.0f, 50.0f, 0.0f}, .size = {40.0f, 20.0f}, .anchor = {0.5f, 0.25f}},
    {.name = "anchor ignored for position", .position = {100.0f, 50.0f, 0.0f}, .size = {40.0f, 20.0f},
     .anchor = {0.5f, 0.25f}, .ignoreAnchor = true},
    {.name = "moved in depth", .position = {3.0f, 4.0f, -9.5f}, .size = {10.0f, 10.0f}, .anchor = {1.0f, 0.0f}},
    {.name = "rotated", .position = {10.0f, 20.0f, 0.0f}, .size = {40.0f, 20.0f}, .anchor = {0.5f, 0.5f},
     .rotation = 30.0f},
    {.name = "scaled", .position = {10.0f, 20.0f, 0.0f}, .size = {40.0f, 20.0f}, .anchor = {0.5f, 0.5f},
     .scale = {2.0f, -0.5f, 1.0f}},
    {.name = "scaled in depth only", .position = {1.0f, 2.0f, 3.0f}, .scale = {1.0f, 1.0f, 3.0f}},
    {.name = "skewed", .position = {-4.0f, 8.0f, 0.0f}, .size = {16.0f, 8.0f}, .anchor = {0.5f, 0.5f},
     .skew = {20.0f, -10.0f}},
    {.name = "rotation-skewed", .position = {6.0f, 6.0f, 0.0f}, .size = {10.0f, 30.0f}, .anchor = {0.25f, 0.75f},
     .rotationSkewX = 15.0f, .rotationSkewY = -40.0f},
    {.name = "turned about x", .position = {2.0f, 3.0f, 4.0f}, .size = {8.0f, 8.0f}, .anchor = {0.5f, 0.5f},
     .turnAboutX = 40.0f},
    {.name = "everything at once", .position = {30.0f, -15.0f, 1.0f}, .size = {20.0f, 10.0f},
     .anchor = {0.5f, 0.5f}, .ignoreAnchor = true, .rotation = 45.0f, .scale = {1.5f, 2.0f, 1.0f},
     .skew = {10.0f, 5.0f}},
    {.name = "moved with an additional transform", .position = {9.0f, 1.0f, 0.0f}, .size = {4.0f, 4.0f},
     .anchor = {0.5f, 0.5f}, .additional = true},
    {.name = "scaled with an additional transform", .position = {9.0f, 1.0f, 0.0f}, .scale = {3.0f, 3.0f, 1.0f},
     .additional = true},
};

// True when the local matrix must be a bare translation. Position, size and anchor are not looked
// at, because without the other parts they affect only the move; an extra transform rules the pose
// out as it brings its own turn.
bool onlyMoves(const Pose& p)
{
    return p.rotation == 0.0f && p.rotationSkewX == 0.0f && p.rotationSkewY == 0.0f && p.turnAboutX == 0.0f &&
           p.scale == Vec3(1.0f, 1.0f, 1.0f) && p.skew == Vec2() && !p.additional;
}

TEST_F(NodeTransformTest, LocalTransformIsTheProductOfItsParts)
{
    for (const Pose& pose : kPoses) {
        Node* n = Node::create();
        configure(n, pose);
        const Mat4 local = n->getNodeToParentTransform();
        expectMatrixNear(local, expectedLocal(pose), pose.name);
        if (onlyMoves(pose)) {
            // No products at all: the identity with position less anchor,
            // to the bit.
            const float ax = pose.size.width * pose.anchor.x, ay = pose.size.height * pose.anchor.y;
            // Adds and subtracts the anchor one step at a time, since the result is compared
            // exactly. For the pose that ignores its anchor, x is 100 + 20 − 20 = 100; for the one
            // that uses it, 100 − 20 = 80.
            const float x = pose.ignoreAnchor ? pose.position.x + ax : pose.position.x;
            const float y = pose.ignoreAnchor ? pose.position.y + ay : pose.position.y;
            EXPECT_EQ(local, translation(x - ax, y - ay, pose.position.z)) << pose.name;
        }
        for (const auto& [parentName, parent] : parents()) {
            const std::string what = std::string(pose.name) + ", " + parentName;
            // Checked twice: closely against the node's own local matrix, which tests the
            // composition, then more loosely against the separately built factors, which tests the
            // whole.
            expectMatrixFloatEq(n->transform(parent), parent * local, what);
            expectMatrixNear(n->transform(parent), parent * expectedLocal(pose), what);
        }
    }
}

TEST_F(NodeTransformTest, UndoingATurnScaleOrSkewGivesThePlainTranslationAgain)
{
    struct Detour
    {
        const char* name;
        std::function<void(Node*)> change;
        std::function<void(Node*)> undo;
    };
    // Declared outside the table because one of the lambdas holds a reference to it.
    const Mat4 extra = extraTransform();
    const Detour detours[] = {
        {"rotation", [](Node* n) { n->setRotation(30.0f); }, [](Node* n) { n->setRotation(0.0f); }},
        {"scale", [](Node* n) { n->setScale(2.0f, 0.5f); }, [](Node* n) { n->setScale(1.0f); }},
        {"depth scale", [](Node* n) { n->setScaleZ(4.0f); }, [](Node* n) { n->setScaleZ(1.0f); }},
        {"skew", [](Node* n) { n->setSkewX(10.0f); }, [](Node* n) { n->setSkewX(0.0f); }},
        {"rotation skew", [](Node* n) { n->setRotationSkewY(20.0f); }, [](Node* n) { n->setRotationSkewY(0.0f); }},
        {"turn about x", [](Node* n) { n->setRotation3D(Vec3(25.0f, 0.0f, 0.0f)); },
         [](Node* n) { n->setRotation3D(Vec3()); }},
        {"additional transform", [&extra](Node* n) { n->setAdditionalTransform(extra); },
         [](Node* n) { n->setAdditionalTransform(nullptr); }},
    };
    // Half of the 10 × 5 size is taken off the position (10, 20), which leaves (5, 17.5).
    const Mat4 plain = translation(10.0f - 5.0f, 20.0f - 2.5f, 0.0f);
    for (const Detour& d : detours) {
        Node* n = Node::create();
        n->setContentSize(Size(10.0f, 5.0f));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(10.0f, 20.0f);
        ASSERT_EQ(n->getNodeToParentTransform(), plain) << d.name;
        d.change(n);
        // Makes sure the detour had an effect; if it had none, undoing it would prove nothing.
        EXPECT_FALSE(n->getNodeToParentTransform() == plain) << d.name;
        for (const auto& [parentName, parent] : parents())
            expectMatrixFloatEq(n->transform(parent), parent * n->getNodeToParentTransform(),
                                std::string(d.name) + " on, " + parentName);
        d.undo(n);
        // Compared exactly, so no trace of the detour may remain in any element.
        EXPECT_EQ(n->getNodeToParentTransform(), plain) << d.name << " undone";
        // Moved again after the detour.
        n->setPosition(11.0f, 20.0f);
        EXPECT_EQ(n->getNodeToParentTransform(), translation(6.0f, 17.5f, 0.0f)) << d.name << " undone, moved";
        for (const auto& [parentName, parent] : parents())
            expectMatrixFloatEq(n->transform(parent), parent * translation(6.0f, 17.5f, 0.0f),
                                std::string(d.name) + " undone, " + parentName);
    }
}

TEST_F(NodeTransformTest, AGivenLocalTransformIsComposedWholeWithTheParent)
{
    // A quarter turn with a move, given outright: its rotation must reach
    // the composed transform whatever the node computed before.
    Mat4 given = translation(3.0f, 4.0f, 0.0f);
    // The x axis goes to −y and the y axis to +x, so a composition that carried over only the move
    // would differ in these four elements.
    given.m[0] = 0.0f;
    given.m[1] = -1.0f;
    given.m[4] = 1.0f;
    given.m[5] = 0.0f;

    struct Start
    {
        const char* name;
        std::function<void(Node*)> before;
    };
    // The starts differ in what the node last computed: nothing, a bare translation, or a turned
    // matrix. None of these may decide how the given matrix is combined with the parent.
    const Start starts[] = {
        {"fresh node", [](Node*) {}},
        {"moved node, transform computed", [](Node* n) {
             n->setPosition(1.0f, 2.0f);
             // Called for its effect: it makes the node compute its matrix before another one is
             // given.
             n->getNodeToParentTransform();
         }},
        {"rotated node, transform computed", [](Node* n) {
             n->setRotation(10.0f);
             n->getNodeToParentTransform();
         }},
    };
    for (const Start& s : starts) {
        RecordingNode* n = node(s.name);
        s.before(n);
        n->setNodeToParentTransform(given);
        EXPECT_EQ(n->getNodeToParentTransform(), given) << s.name;
        for (const auto& [parentName, parent] : parents())
            expectMatrixFloatEq(n->transform(parent), parent * given, std::string(s.name) + ", " + parentName);
        // What a visit draws with.
        const Mat4 parent = translation(100.0f, 0.0f, 0.0f);
        // The flag tells the node that its parent's transform has changed, so the matrix recorded
        // by the draw must be composed with this parent.
        n->visit(nullptr, parent, FLAGS_TRANSFORM_DIRTY);
        expectMatrixFloatEq(n->lastDrawTransform, parent * given, std::string(s.name) + ", drawn");
    }

    // With an extra transform the given one is its base.
    Node* n = Node::create();
    // Set before the given matrix, which must not drop it: the result is the given one times the
    // extra one, in that order.
    n->setAdditionalTransform(extraTransform());
    n->setNodeToParentTransform(given);
    expectMatrixFloatEq(n->transform(Mat4::IDENTITY), given * extraTransform(), "given with an extra transform");
}

} // namespace
} // namespace ember::test
