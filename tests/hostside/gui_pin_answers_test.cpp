// A GUI object's pin opcodes, decoded as the kit passes them and answered over a plug-in's pin store:
// which pins it may address, how each kind reads a SetPinValue, and the bits and texts it reads back.
#include "gui_pin_answers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using lv2adapter::GuiPinAnswers;
using lv2adapter::ModulePin;
using lv2adapter::PinStore;
using lv2adapter::PinStoreGuiOpcodes;
using lv2adapter::PinValue;

// Each value doubles as an index into `pins_` and `store_`, so the order must match the
// constructor's list. `pinCount` is one past the last pin and serves as an out-of-range index.
enum Pin : int32_t { level, mode, on, count, name, hidden, pinCount };

ModulePin pin(int32_t index, int32_t kind, int32_t flags) {
    ModulePin made;
    made.index = index;
    made.kind = kind;
    made.flags = flags;
    return made;
}

// The fixture plays both ends: `call` sends an opcode through the decoding base to `answers_`,
// which reports accepted sets back through `setByGui`.
class GuiPinAnswersTest : public ::testing::Test,
                          public PinStoreGuiOpcodes<GuiPinAnswersTest>,
                          public GuiPinAnswers::Host {
protected:
    // Only `hidden` lacks `SE_PIN_GUI`, which makes it the pin that exists but may not be
    // addressed.
    GuiPinAnswersTest()
        : pins_{pin(level, SE_KIND_FLOAT, SE_PIN_GUI), pin(mode, SE_KIND_LIST, SE_PIN_GUI),
                pin(on, SE_KIND_BOOL, SE_PIN_GUI),     pin(count, SE_KIND_INT, SE_PIN_GUI),
                pin(name, SE_KIND_TEXT, SE_PIN_GUI),   pin(hidden, SE_KIND_FLOAT, 0)} {
        store_.reset(pins_, 64);
        answerPinsWith(answers_);
    }

    // Notes the last set for the tests to inspect and stores it, so that a later read of the pin
    // finds it.
    void setByGui(int32_t index, const PinValue& value) override {
        setPin_ = index;
        set_ = value;
        store_[index] = value;
    }
    intptr_t call(int32_t opcode, int32_t index, intptr_t value = 0, void* pointer = nullptr, float opt = 0) {
        return answerGuiOpcode(opcode, index, value, pointer, opt);
    }
    uint32_t bitsOf(int32_t index) {
        // Starts from a non-zero pattern, so a result of 0 proves that the answer wrote 0 rather
        // than nothing.
        uint32_t bits = 0xDEADBEEF;
        call(SE_GUI_GET_PIN_VALUE, index, 0, &bits);
        return bits;
    }

    std::vector<ModulePin> pins_;
    PinStore store_;
    // Built from `pins_` and `store_`, so it stays declared after them: members are constructed in
    // declaration order.
    GuiPinAnswers answers_{pins_, store_, *this};
    std::optional<int32_t> setPin_;
    PinValue set_;
};

TEST_F(GuiPinAnswersTest, SetPinValueIsReadForThePinsKind) {
    // Values wider than the pin's kind show the cut: 0x18001 keeps its low 16 bits, 0x8001, which
    // is -32767 signed, and 0x100000005 keeps its low 32 bits, 5. The unused argument often holds
    // a misleading number, such as 1.0 for the switch set to 0.
    const struct {
        int32_t pin;
        intptr_t value;
        float opt;
        double stored;
    } cases[] = {
        {level, 7, 0.25f, 0.25},          // floats come in the float argument
        {mode, 0x18001, 9.0f, -32767.0},  // lists are 16-bit
        {on, 5, 0.0f, 1.0},               // any other value than 0 is on
        {on, 0, 1.0f, 0.0},
        {count, static_cast<intptr_t>(0x100000005), 0, 5.0},  // ints are 32-bit
        {count, -3, 0, -3.0},
    };
    for (const auto& c : cases) {
        // Without this, a call that sets nothing could pass on the pin left by the case before, as
        // two cases in a row use `on` and two use `count`.
        setPin_.reset();
        call(SE_GUI_SET_PIN_VALUE, c.pin, c.value, nullptr, c.opt);
        ASSERT_EQ(setPin_, c.pin) << "pin " << c.pin;
        EXPECT_EQ(set_.number, c.stored) << "pin " << c.pin << " value " << c.value;
    }
}

TEST_F(GuiPinAnswersTest, PinsTheObjectMayNotAddressAreNeitherSetNorRead) {
    // A non-zero value, so that reading the hidden pin by mistake would not look like the expected
    // 0.
    store_[hidden].number = 2.0;
    for (int32_t index :
         {static_cast<int32_t>(hidden), static_cast<int32_t>(name), -1, static_cast<int32_t>(pinCount)}) {
        call(SE_GUI_SET_PIN_VALUE, index, 1, nullptr, 1.0f);  // a text pin takes no number either
        if (index != name) {
            EXPECT_EQ(bitsOf(index), 0u) << "pin " << index;
        }
    }
    // Refused text reads must still give an empty string, since `EXPECT_STREQ` tells a null
    // pointer from "".
    for (int32_t index : {static_cast<int32_t>(level), static_cast<int32_t>(hidden), -1}) {
        call(SE_GUI_SET_PIN_TEXT, index, 0, const_cast<char*>("x"));
        EXPECT_STREQ(reinterpret_cast<const char*>(call(SE_GUI_GET_PIN_TEXT, index)), "") << "pin " << index;
    }
    // Covers both loops, as nothing has reset `setPin_` since the fixture was made.
    EXPECT_FALSE(setPin_.has_value());
    EXPECT_EQ(call(SE_GUI_GET_PIN_VALUE, level), 0);  // no record to write into: nothing written
}

TEST_F(GuiPinAnswersTest, GetPinValueAnswersAFloatsBitsAndAnIntegersTwosComplement) {
    // 0.25 is 2 to the power -2, so its biased exponent is 125 and its bits are 0x3E800000; -3
    // reads back as 2^32 - 3, or 0xFFFFFFFD.
    store_[level].number = 0.25;
    store_[count].number = -3;
    store_[mode].number = 2;
    EXPECT_EQ(bitsOf(level), 0x3E800000u);
    EXPECT_EQ(bitsOf(count), 0xFFFFFFFDu);
    EXPECT_EQ(bitsOf(mode), 2u);
}

TEST_F(GuiPinAnswersTest, TextsAreSetWholeAndEachReadStaysValidUntilTheNextReadOfItsPin) {
    call(SE_GUI_SET_PIN_TEXT, name, 0, const_cast<char*>("take one.qvw"));
    ASSERT_EQ(setPin_, name);
    EXPECT_EQ(set_.text, "take one.qvw");
    const auto* first = reinterpret_cast<const char*>(call(SE_GUI_GET_PIN_TEXT, name));
    // Reading another pin, here one with no text, must leave the first pointer's text alone; one
    // buffer shared by all pins would fail here.
    call(SE_GUI_GET_PIN_TEXT, level);
    EXPECT_STREQ(first, "take one.qvw");
    call(SE_GUI_SET_PIN_TEXT, name, 0, nullptr);  // a null text is the empty one
    EXPECT_EQ(set_.text, "");
}

}  // namespace
