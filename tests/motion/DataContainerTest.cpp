// Channel names and schemas, their failures and reports, frame values taken, and frame allocation.
#include "OutputCapture.h"
#include "motion/DataContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrune;

namespace {
// Checks how a CHANNELS line becomes a schema and how lines of frame values become samples.
// setSchema fills the slots in file order, allocate then works out from them which kinds of sample
// are in use, and setData appends one sample per call while moving the caller's index, so the
// three have to run in that order. Failures return a code, and most also print a report, which is
// captured and compared in full with the text built here.
std::string report(const std::string& where, const std::string& message) {
    return "***** Error occured in: " + where + "  *******\n>> " + message + " <<\n";
}

const std::string kSchema = "DataContainer::setSchema()";

void expectSlot(const DataFormat& f, int i, ChannelType type, int axis) {
    EXPECT_EQ(f.channels[i].type, type) << "slot " << i;
    EXPECT_EQ(f.channels[i].axis, axis) << "slot " << i;
    EXPECT_TRUE(f.channels[i].used) << "slot " << i;
}
}  // namespace

TEST(SetChannel, NamesAreCaseInsensitive) {
    const std::pair<const char*, ChannelDesc> cases[] = {
        {"Xrotation", {ChannelType::ROTATE, 0, true}},    {"xrotation", {ChannelType::ROTATE, 0, true}},
        {"XROTATION", {ChannelType::ROTATE, 0, true}},    {"yRotation", {ChannelType::ROTATE, 1, true}},
        {"Zrotation", {ChannelType::ROTATE, 2, true}},    {"Xposition", {ChannelType::TRANSLATE, 0, true}},
        {"yposition", {ChannelType::TRANSLATE, 1, true}}, {"ZPOSITION", {ChannelType::TRANSLATE, 2, true}}};
    for (auto [name, desc] : cases) {
        DataFormat f;
        OutputCapture out;
        // The caller picks the slot, so the fourth can be filled while the three before it are
        // still unset.
        EXPECT_EQ(f.SetChannel(3, name), 0) << name;
        EXPECT_EQ(out.text(), "");
        expectSlot(f, 3, desc.type, desc.axis);
    }
}

TEST(SetChannel, UnknownNameIsReportedUpperCasedAndLeavesTheSlot) {
    DataFormat f;
    OutputCapture out;
    EXPECT_EQ(f.SetChannel(0, "Xscale"), 3);
    EXPECT_EQ(out.text(), report("DataFormat::SetChannel() - Known datatype:", "XSCALE"));
    // These are the values of a slot that was never filled; a rejected name must not leave it half
    // written.
    EXPECT_EQ(f.channels[0].type, ChannelType::UNKNOWN);
    EXPECT_EQ(f.channels[0].axis, -1);
    EXPECT_FALSE(f.channels[0].used);
}

TEST(SetSchema, FailuresReportAndReturnTheirCodes) {
    struct Case {
        StrVec tokens;
        int code;
        std::string report;
    };
    // The cases also fix the order of the checks: number of tokens, keyword, channel count, number
    // of names, then the names themselves. A count of -1 with no names thus gives 7 and not 8. The
    // rejected count is printed straight after the "1-6." of the message, so "1-6.0" reports a
    // count of 0, and a word in place of the number is shown as written.
    const Case cases[] = {
        {{}, 5, report(kSchema, "String Vector Less Than 2")},
        {{"CHANNELS"}, 5, report(kSchema, "String Vector Less Than 2")},
        {{"CHANNEL", "1", "Xrotation"}, 6, report(kSchema, "Incorrect BVH key word to read Schema: CHANNEL")},
        {{"OFFSET", "3"}, 6, report(kSchema, "Incorrect BVH key word to read Schema: OFFSET")},
        {{"CHANNELS", "0", "Xrotation"}, 7, report(kSchema, "Then number of channels should between 1-6.0")},
        {{"CHANNELS", "7", "a", "b", "c", "d", "e", "f", "g"}, 7,
         report(kSchema, "Then number of channels should between 1-6.7")},
        {{"CHANNELS", "-1"}, 7, report(kSchema, "Then number of channels should between 1-6.-1")},
        {{"CHANNELS", "three", "Xrotation"}, 7, report(kSchema, "Then number of channels should between 1-6.three")},
        {{"CHANNELS", "3", "Xrotation", "Yrotation"}, 8,
         report(kSchema, "Not enough channels to read in. (Size of StrVec too small).")},
        {{"CHANNELS", "2", "Xrotation", "Xscale"}, 3,
         report("DataFormat::SetChannel() - Known datatype:", "XSCALE")},
    };
    for (const Case& c : cases) {
        // A new container for each case, because a failed call can leave its count and some slots
        // behind.
        DataContainer d;
        OutputCapture out;
        EXPECT_EQ(d.setSchema(c.tokens), c.code) << joinTokens(c.tokens);
        EXPECT_EQ(out.text(), c.report) << joinTokens(c.tokens);
    }
}

TEST(SetSchema, RejectedCountIsStoredAndEarlierSlotsStayFilled) {
    DataContainer d;
    OutputCapture out;
    EXPECT_EQ(d.setSchema({"CHANNELS", "7"}), 7);
    // The count is stored before its range is checked, so after code 7 it can exceed the six
    // allowed channels and must not be used to walk the slots.
    EXPECT_EQ(d.format.numChannels, 7);
    EXPECT_EQ(d.setSchema({"CHANNELS", "3", "Zrotation", "Bad", "Xrotation"}), 3);
    // Slots are filled one by one until a name fails: the first stays set, the bad one is left
    // alone and the third is never reached.
    expectSlot(d.format, 0, ChannelType::ROTATE, 2);
    EXPECT_FALSE(d.format.channels[1].used);
    EXPECT_FALSE(d.format.channels[2].used);
}

TEST(SetSchema, SixChannelsInFileOrder) {
    DataContainer d;
    // The keyword is accepted in lower case too, as the channel names are.
    ASSERT_EQ(d.setSchema({"channels", "6", "Xposition", "Yposition", "Zposition", "Zrotation",
                           "Xrotation", "Yrotation"}),
              0);
    EXPECT_EQ(d.format.numChannels, 6);
    expectSlot(d.format, 0, ChannelType::TRANSLATE, 0);
    expectSlot(d.format, 1, ChannelType::TRANSLATE, 1);
    expectSlot(d.format, 2, ChannelType::TRANSLATE, 2);
    expectSlot(d.format, 3, ChannelType::ROTATE, 2);
    expectSlot(d.format, 4, ChannelType::ROTATE, 0);
    expectSlot(d.format, 5, ChannelType::ROTATE, 1);

    d.allocate(2);
    // Both flags are read after allocate, which sets them from the schema's channel types.
    EXPECT_TRUE(d.hasPositions);
    EXPECT_TRUE(d.hasRotations);
    EXPECT_EQ(d.numFrames, 2);
    int index = 0;
    ASSERT_EQ(d.setData(StrVec{"1", "2", "3", "10", "20", "30"}, index), 0);
    EXPECT_EQ(index, 6);
    // Allocating for two frames creates no samples; the single setData call has added one.
    ASSERT_EQ(d.positions.size(), 1u);
    EXPECT_TRUE(d.positions[0].equals(Vector3(1, 2, 3)));
    // Values arrive in channel order but are stored by axis: 10 is for Z, 20 for X and 30 for Y,
    // which gives (20, 30, 10).
    EXPECT_TRUE(d.rotations[0].equals(Vector3(20, 30, 10)));
}

TEST(SetSchema, ExtraNamesAreIgnored) {
    DataContainer d;
    // Names past the stated count are not looked at; otherwise the last one would give code 3.
    EXPECT_EQ(d.setSchema({"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation", "Bogus"}), 0);
    EXPECT_EQ(d.format.numChannels, 3);
    EXPECT_FALSE(d.format.channels[3].used);
}

TEST(SetData, ConsumesFromTheIndex) {
    DataContainer d;
    ASSERT_EQ(d.setSchema({"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"}), 0);
    d.allocate(1);
    const StrVec line = {"9", "1.5", "-2", "3e1", "7"};
    // Starting at 1 skips the 9. Three channels take 1.5, -2 and 3e1, which leaves the index at 4,
    // on the 7 that belongs to the next reader.
    int index = 1;
    ASSERT_EQ(d.setData(line, index), 0);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(d.rotations.size(), 1u);
    EXPECT_TRUE(d.rotations[0].equals(Vector3(-2, 30, 1.5)));
    EXPECT_TRUE(d.positions.empty());
    EXPECT_FALSE(d.hasPositions);
}

TEST(SetData, TooFewTokensFailsWithoutConsuming) {
    DataContainer d;
    ASSERT_EQ(d.setSchema({"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"}), 0);
    d.allocate(1);
    // Three values are needed from four tokens: -1 lies before the list, 2 leaves only two, and 5
    // is past the end, where an unsigned 4 - 5 would wrap to a huge remainder and seem enough.
    for (int start : {-1, 2, 5}) {
        int index = start;
        OutputCapture out;
        EXPECT_EQ(d.setData(StrVec{"1", "2", "3", "4"}, index), 9);
        EXPECT_EQ(index, start);
        EXPECT_EQ(out.text(), report("DataContainer::setData()", "Not enough data in string vector to fill data."));
    }
    EXPECT_TRUE(d.rotations.empty());
}

TEST(SetData, RepeatedAxisKeepsTheLaterValue) {
    DataContainer d;
    ASSERT_EQ(d.setSchema({"CHANNELS", "3", "Xrotation", "Xposition", "xrotation"}), 0);
    d.allocate(1);
    int index = 0;
    ASSERT_EQ(d.setData(StrVec{"5", "6", "7"}, index), 0);
    // The first and third channels both name the X rotation, so the 7 overwrites the 5; the
    // position between them is kept apart.
    EXPECT_TRUE(d.rotations[0].equals(Vector3(7, 0, 0)));
    EXPECT_TRUE(d.positions[0].equals(Vector3(6, 0, 0)));
}

TEST(Allocate, EmptiesOnlyTheKindsInUse) {
    DataContainer d;
    ASSERT_EQ(d.setSchema({"CHANNELS", "1", "Yrotation"}), 0);
    d.positions.assign(3, Vector3(1, 1, 1));
    d.rotations.assign(3, Vector3(2, 2, 2));
    d.allocate(10);
    EXPECT_FALSE(d.hasPositions);
    EXPECT_TRUE(d.hasRotations);
    // The schema has no position channel, so allocate leaves that list untouched, old entries
    // included. Use hasPositions, not the list's size, to tell whether positions are in play.
    EXPECT_EQ(d.positions.size(), 3u);
    EXPECT_TRUE(d.rotations.empty());
    // Only room is set aside, so that reading ten frames need not move the samples already stored.
    EXPECT_GE(d.rotations.capacity(), 10u);
    // The negative count is stored as given, but must not reach the vector as a size, since a
    // reserve that large would throw.
    d.allocate(-5);
    EXPECT_EQ(d.numFrames, -5);
    EXPECT_TRUE(d.rotations.empty());
}

TEST(PushRotation, OutOfRangeFrameReturns15Silently) {
    DataContainer d;
    OutputCapture out;
    // With no samples at all, even frame 0 is out of range.
    EXPECT_EQ(d.pushRotation(0), 15);
    ASSERT_EQ(d.setSchema({"CHANNELS", "1", "Yrotation"}), 0);
    d.allocate(1);
    int index = 0;
    ASSERT_EQ(d.setData(StrVec{"4"}, index), 0);
    // One sample was read, so 0 is the only valid frame; 1 is the first past the end. Unlike
    // setData's failures, these print nothing.
    EXPECT_EQ(d.pushRotation(1), 15);
    EXPECT_EQ(d.pushRotation(-1), 15);
    EXPECT_EQ(out.text(), "");
}
