// The shape record's bytes as its constructor sets them: they are also an envelope file's layout.
#include "envelope_shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Takes the record's raw memory, so comparing two results also covers field widths, order and
// padding, which comparing field by field would miss.
std::vector<uint8_t> bytesOf(const EnvelopeShape& shape) {
    std::vector<uint8_t> bytes(sizeof shape);
    std::memcpy(bytes.data(), &shape, sizeof shape);
    return bytes;
}

TEST(EnvelopeShape, ConstructorBytesAreTheDefaultFileImage) {
    const std::vector<uint8_t> bytes = bytesOf(EnvelopeShape{});
    // 64 bytes of stage values, nine nodes of 8 bytes (72) and 12 bytes of settings: 64 + 72 + 12
    // = 148.
    ASSERT_EQ(bytes.size(), 148u);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "derived stage values, byte " << i;
    // Node k is (10 k, 100): the first 00 00 00 00 00 00 C8 42, the last 00 00 A0 42 00 00 C8 42.
    const std::vector<uint8_t> firstNode(bytes.begin() + 64, bytes.begin() + 72);
    // Nodes are two floats each from byte 64, so node 8 starts at 64 + 8 * 8 = 128.
    const std::vector<uint8_t> lastNode(bytes.begin() + 128, bytes.begin() + 136);
    EXPECT_EQ(firstNode, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x42}));
    EXPECT_EQ(lastNode, (std::vector<uint8_t>{0x00, 0x00, 0xA0, 0x42, 0x00, 0x00, 0xC8, 0x42}));
    const std::vector<uint8_t> settings(bytes.begin() + 136, bytes.end());
    EXPECT_EQ(settings,
              (std::vector<uint8_t>{0x08, 0x00, 0x07, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(EnvelopeShape, ConstructorShapeUsesAllStagesWithoutSustainOrModulation) {
    const EnvelopeShape shape;
    EXPECT_EQ(shape.endSeg, 7);
    // Stages count from 0 to 7, so 8 is one past the last and stands for none.
    EXPECT_EQ(shape.sustainSeg, 8);
    EXPECT_EQ(shape.modulatedSeg, 8);
    for (int k = 0; k < shapeNodeCount; ++k) {
        EXPECT_EQ(shape.nodePoints[k].x, 10.0f * static_cast<float>(k));
        EXPECT_EQ(shape.nodePoints[k].y, 100.0f);
    }
}

TEST(EnvelopeShape, CopyIsAPlainCopyOfTheBytes) {
    EnvelopeShape shape;
    // One value changes among the nodes, one among the rates and one among the settings, so a copy
    // that fell back to constructor values in any of these would differ.
    shape.nodePoints[3] = {33.25f, 12.5f};
    shape.stageRates[2] = -1.5e-4f;
    shape.ampMod = -2;
    const EnvelopeShape copy = shape;
    EXPECT_EQ(bytesOf(copy), bytesOf(shape));
}

}  // namespace
