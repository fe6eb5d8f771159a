#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "RecordingNode.h"
#include "ember/2d/Scene.h"
#include "ember/math/Quaternion.h"

namespace ember::test {
namespace {

constexpr float kTolerance = 1e-4f;

Vec2 apply(const Mat4& m, float x, float y)
{
    Vec3 out;
    m.transformPoint(Vec3(x, y, 0.0f), &out);
    return {out.x, out.y};
}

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
    std::function<void(Node*)> configure;
    Vec2 origin;   // image of (0, 0)
    Vec2 unitX;    // image of (1, 0)
    Vec2 unitY;    // image of (0, 1)
};

TEST_F(NodeTransformTest, LocalTransformTable)
{
    const TransformCase cases[] = {
        {"anchor", [](Node* n) {
             n->setPosition(100.0f, 50.0f);
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setContentSize(Size(40.0f, 20.0f));
         }, {80.0f, 40.0f}, {81.0f, 40.0f}, {80.0f, 41.0f}},
        {"anchor ignored for position", [](Node* n) {
             n->setPosition(100.0f, 50.0f);
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setContentSize(Size(40.0f, 20.0f));
             n->setIgnoreAnchorPointForPosition(true);
         }, {100.0f, 50.0f}, {101.0f, 50.0f}, {100.0f, 51.0f}},
        {"rotation turns clockwise", [](Node* n) {
             n->setPosition(10.0f, 0.0f);
             n->setRotation(90.0f);
         }, {10.0f, 0.0f}, {10.0f, -1.0f}, {11.0f, 0.0f}},
        {"scale about the anchor", [](Node* n) {
             n->setContentSize(Size(10.0f, 10.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(5.0f, 5.0f);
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
    const Quaternion q = n->getRotationQuat();
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, -0.7071068f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);

    Node* m = Node::create();
    m->setRotationQuat(q);
    EXPECT_NEAR(m->getRotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(m->getRotationSkewY(), 90.0f, 1e-3f);

    m->setRotation3D(Vec3(30.0f, 0.0f, 0.0f));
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
    n->setScale(2.0f, 3.0f);
    EXPECT_EQ(n->getScaleZ(), 4.0f);
    n->setScale(2.0f);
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
        n->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(n->lastDrawFlags, 0u) << c.name;
    }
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

    EXPECT_EQ(leaf->convertToWorldSpace(Vec2(1.0f, 1.0f)), Vec2(1122.0f, 12.0f));
    EXPECT_VEC2_NEAR(leaf->convertToNodeSpace(Vec2(1122.0f, 12.0f)), Vec2(1.0f, 1.0f));
    EXPECT_EQ(apply(leaf->getNodeToParentTransform(scene), 0.0f, 0.0f), Vec2(120.0f, 10.0f));
    EXPECT_EQ(apply(leaf->getNodeToParentTransform(layer), 0.0f, 0.0f), Vec2(10.0f, 5.0f));

    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1.0f, 1.0f), affine), Vec2(1122.0f, 12.0f));
    EXPECT_VEC2_NEAR(PointApplyAffineTransform(Vec2(1122.0f, 12.0f), leaf->getWorldToNodeAffineTransform()),
                     Vec2(1.0f, 1.0f));

    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setContentSize(Size(2.0f, 2.0f));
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
    EXPECT_EQ(apply(n->getNodeToParentTransform(), 0.0f, 0.0f), Vec2(120.0f, 50.0f));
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
    n->getPosition(&x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(n->getPositionZ(), 7.0f);
    EXPECT_EQ(n->getNodeToParentTransform().m[14], 7.0f);
}

} // namespace
} // namespace ember::test
