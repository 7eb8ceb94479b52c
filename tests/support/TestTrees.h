// Joint trees built by hand, and the two ways a test can read a frame into them.
#pragma once

// Building joint trees by hand, as the reader would.

#include "motion/BVHFigure.h"
#include "motion/BVHNode.h"
#include "bvh/FrameLineParser.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrune {

// Appends a child with the given offset and, unless empty, CHANNELS line.
inline BVHNode* addChild(BVHNode& parent, Vector3 offset, const StrVec& channels) {
    parent.children.push_back(std::make_unique<BVHNode>(&parent));
    BVHNode* child = parent.children.back().get();
    child->offset = offset;
    if (!channels.empty()) {
        EXPECT_EQ(child->data.setSchema(channels), 0);
    }
    return child;
}

// The two ways a frame reaches the samples: token by token through
// BVHNode::readFrameData, and as one line of text through FrameLineParser,
// as the reader takes it.
enum class FrameReader { Tokens, Line };
inline constexpr FrameReader kFrameReaders[] = {FrameReader::Tokens, FrameReader::Line};
inline const char* frameReaderName(FrameReader way) { return way == FrameReader::Tokens ? "tokens" : "line"; }
// Names the tests instantiated over kFrameReaders after the way.
inline std::string frameReaderTestName(const ::testing::TestParamInfo<FrameReader>& instance) {
    return frameReaderName(instance.param);
}

// Reads tokens from index on; index moves past the values the joints took. A
// failure is reported on the console either way (the reader prints the line
// parser's).
inline int readFrame(FrameReader way, BVHNode& root, const StrVec& tokens, int& index) {
    if (way == FrameReader::Tokens) return root.readFrameData(tokens, index);
    std::string line;
    for (std::size_t i = static_cast<std::size_t>(index); i < tokens.size(); ++i) line += tokens[i] + " ";
    const FrameLineParser::Result read = FrameLineParser(root).read(line);
    index += static_cast<int>(read.index);
    return reportFailure(read.failure);
}

// Makes the figure one frame long, its frame read from tokens; readFrame's code.
inline int readOnlyFrame(BVHFigure& f, FrameReader way, const StrVec& tokens) {
    f.root->allocateFrames(1);
    int index = 0;
    const int code = readFrame(way, *f.root, tokens, index);
    f.numFrames = 1;
    f.resizeTracks(1);
    return code;
}

}  // namespace kestrune
