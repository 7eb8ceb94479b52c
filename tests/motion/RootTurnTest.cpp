// The drawn yaw expressed in the root's channels: every order, near angles, gimbal lock, refusals.
#include "motion/RootTurn.h"

#include "motion/DataContainer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

using namespace kestrune;

namespace {
using Matrix = std::array<std::array<double, 3>, 3>;

Matrix identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Matrix times(const Matrix& a, const Matrix& b) {
    // Zeroed first, because the loops only ever add into it.
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
    return m;
}

// The rotation glRotated(degrees, axis) applies.
Matrix rotation(int axis, double degrees) {
    // The signs below are for column vectors in a right-handed frame. At 90 degrees about Y, c is
    // 0 and s is 1, so the point (1, 0, 0) goes to (0, 0, -1).
    const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    if (axis == 0) return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 1) return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Axis numbers match rotation(): 0 is x, 1 is y, and any other value falls through to z.
double component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The joint's rotation as pushRotation applies it: first listed outermost.
Matrix jointRotation(const DataFormat& format, const Vector3& angles) {
    Matrix m = identity();
    // Each rotation multiplies on the right, so channels Z, Y, X give Rz * Ry * Rx. Position
    // channels are skipped, which lets the six-channel orders use the same code.
    for (int i = 0; i < format.numChannels; ++i)
        if (format.channels[i].type == ChannelType::ROTATE)
            m = times(m, rotation(format.channels[i].axis, component(angles, format.channels[i].axis)));
    return m;
}

DataFormat schema(const StrVec& tokens) {
    DataContainer data;
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function returning void and
    // this one returns the format.
    EXPECT_EQ(data.setSchema(tokens), 0);
    return data.format;
}

// Compares matrices rather than angles, because different angle triples can stand for one
// rotation.
void expectSameRotation(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[r][c], b[r][c], 1e-12);
}

// Bitwise on purpose: == takes -0.0 and 0.0 as equal, while this tells them apart. ExactCases
// depends on that.
bool sameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

// All six orders of three distinct axes, two of them behind position channels. Tests pick entries
// by position, [2] for Z Y X and [4] for Y Z X, so a new order belongs at the end.
const StrVec kOrders[] = {
    {"CHANNELS", "3", "Xrotation", "Yrotation", "Zrotation"}, {"CHANNELS", "3", "Xrotation", "Zrotation", "Yrotation"},
    {"CHANNELS", "3", "Zrotation", "Yrotation", "Xrotation"}, {"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"},
    {"CHANNELS", "6", "Xposition", "Yposition", "Zposition", "Yrotation", "Zrotation", "Xrotation"},
    {"CHANNELS", "6", "Xposition", "Yposition", "Zposition", "Yrotation", "Xrotation", "Zrotation"},
};
}  // namespace

TEST(RootTurn, TurnedAnglesDrawTheTurnedRotationInEveryOrder) {
    // A fixed seed, so a failing draw comes up again on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (const StrVec& order : kOrders) {
        const DataFormat format = schema(order);
        for (int i = 0; i < 200; ++i) {
            const Vector3 original(angle(random), angle(random) / 2.0, angle(random));
            const double yaw = angle(random);
            Vector3 turned = original;
            ASSERT_TRUE(turnRotation(format, turned, yaw));
            // The yaw multiplies on the left, outside all the joint's own rotations: the wanted
            // result is Ry(yaw) * R(original), whatever the channel order.
            expectSameRotation(jointRotation(format, turned),
                               times(rotation(1, yaw), jointRotation(format, original)));
        }
    }
}

TEST(RootTurn, SmallTurnsStayNearTheOriginalAngles) {
    const DataFormat zyx = schema(kOrders[2]);
    // The starts lie close to where angles wrap. An answer of -1 in place of 359 would draw the
    // same rotation but sit 360 away, and so fail the 5 degree bound.
    for (const Vector3& original : {Vector3(170, 10, -175), Vector3(-5, 80, 359), Vector3(20, -30, 40)}) {
        Vector3 turned = original;
        ASSERT_TRUE(turnRotation(zyx, turned, 2.0));
        EXPECT_NEAR(turned.x, original.x, 5.0);
        EXPECT_NEAR(turned.y, original.y, 5.0);
        EXPECT_NEAR(turned.z, original.z, 5.0);
    }
}

// Z 0, Y 65, X 40 turned by 25 about Y: the result stands at Y 90, where
// only Z - X is fixed.
TEST(RootTurn, GimbalLockKeepsTheLastAngle) {
    const DataFormat zyx = schema(kOrders[2]);
    // With Z at 0 the product is Ry(25) * Ry(65) * Rx(40) = Ry(90) * Rx(40), which puts the middle
    // angle exactly on the singularity.
    const Vector3 original(40, 65, 0);
    Vector3 turned = original;
    ASSERT_TRUE(turnRotation(zyx, turned, 25.0));
    expectSameRotation(jointRotation(zyx, turned), times(rotation(1, 25.0), jointRotation(zyx, original)));
    // Raising Z and X by the same amount draws the same rotation here, so the matrix check above
    // can't tell such answers apart. This one demands the original X exactly, which leaves Z at 0.
    EXPECT_EQ(turned.x, 40.0);
    EXPECT_NEAR(turned.y, 90.0, 1e-6);
    EXPECT_NEAR(turned.z, 0.0, 1e-6);
}

TEST(RootTurn, ExactCases) {
    // The negative zero would lose its sign if the angles went through needless arithmetic, and
    // sameBits would notice.
    const Vector3 original(-0.0, 12.5, 33.25);
    Vector3 unturned = original;
    EXPECT_TRUE(turnRotation(schema(kOrders[2]), unturned, 0.0));
    EXPECT_TRUE(sameBits(unturned, original));

    Vector3 yFirst = original;
    // Y is the outermost rotation in this order, so the yaw simply adds to it: 12.5 + 30 = 42.5,
    // with the other two angles untouched to the bit.
    EXPECT_TRUE(turnRotation(schema(kOrders[4]), yFirst, 30.0));
    EXPECT_TRUE(sameBits(yFirst, Vector3(-0.0, 12.5 + 30.0, 33.25)));

    // Y is the middle channel here, but Z and X are zero, so the turn still reduces to a plain sum
    // and has to come out exact.
    Vector3 onlyY(0.0, 12.5, 0.0);
    EXPECT_TRUE(turnRotation(schema(kOrders[2]), onlyY, 30.0));
    EXPECT_TRUE(sameBits(onlyY, Vector3(0.0, 42.5, 0.0)));
}

TEST(RootTurn, ChannelsThatCannotCarryTheTurnAreLeft) {
    // Three ways to be refused: no rotation at all, only two rotation axes, and three rotations
    // that repeat Z and lack X. Each must return false with the angles unchanged.
    for (const StrVec& order : {StrVec{"CHANNELS", "3", "Xposition", "Yposition", "Zposition"},
                                StrVec{"CHANNELS", "2", "Zrotation", "Xrotation"},
                                StrVec{"CHANNELS", "3", "Zrotation", "Yrotation", "Zrotation"}}) {
        Vector3 angles(10, 20, 30);
        EXPECT_FALSE(turnRotation(schema(order), angles, 15.0));
        EXPECT_TRUE(angles.equals(Vector3(10, 20, 30)));
    }
}

TEST(RootTurn, TurnAboutYMatchesTheDrawingTurn) {
    // By the Y matrix above, x becomes c * 1 + s * 0 = 0 and z becomes -s * 1 + c * 0 = -1. The
    // height passes through exactly.
    const Vector3 v = turnAboutY(Vector3(1, 2, 0), 90.0);
    EXPECT_NEAR(v.x, 0.0, 1e-15);
    EXPECT_EQ(v.y, 2.0);
    EXPECT_NEAR(v.z, -1.0, 1e-15);
}

// A rotation read back into angles in every channel order draws the same
// rotation, and stays next to the angles it replaces.
TEST(RootTurn, RotationAnglesOfAMatrixDrawItNearThePreviousAngles) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> angle(-180.0, 180.0), nudge(-3.0, 3.0);
    for (const StrVec& order : kOrders) {
        const DataFormat format = schema(order);
        for (int i = 0; i < 200; ++i) {
            // X spans two turns and Z three, so the read-back has to find the right multiple of
            // 360. In orders whose middle channel is X or Z, the middle angle also leaves the
            // range -90 to 90, where a second triple draws the same rotation.
            const Vector3 previous(angle(random) * 2, angle(random) / 2.0, angle(random) * 3);
            const Vector3 wanted(previous.x + nudge(random), previous.y + nudge(random), previous.z + nudge(random));
            const Matrix target = jointRotation(format, wanted);
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = target[r][c];
            // Goes in as the angles to stay near and comes back as the result.
            Vector3 angles = previous;
            int axes[3];
            ASSERT_TRUE(threeRotationAxes(format, axes));
            setRotationAngles(axes, m, angles);
            expectSameRotation(jointRotation(format, angles), target);
            // The nudges are at most 3 degrees per channel, so the triple nearest to the previous
            // angles is expected to be the wanted one itself, not merely an equivalent.
            EXPECT_NEAR(angles.x, wanted.x, 1e-6);
            EXPECT_NEAR(angles.y, wanted.y, 1e-6);
            EXPECT_NEAR(angles.z, wanted.z, 1e-6);
        }
    }
    int axes[3];
    EXPECT_FALSE(threeRotationAxes(schema({"CHANNELS", "2", "Xrotation", "Yrotation"}), axes));
    EXPECT_FALSE(threeRotationAxes(schema({"CHANNELS", "3", "Xrotation", "Yrotation", "Xrotation"}), axes));
}
