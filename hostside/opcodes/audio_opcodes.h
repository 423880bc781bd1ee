// The kit's audio-side opcodes decoded once for every host: each opcode's arguments are unpacked as the
// ABI passes them and handed to the host's member of the same name. A host derives from
// AudioOpcodes<Host> (modhost's and validate's HostInstance, the LV2 plug-in's instance) and defines
// the members below; those it has nothing to do for come from the base. The dispatch is static, so a
// plug-in's run() pays no indirection for it.
//   int64_t currentTime()                        CurrentTime
//   float* bufferAddress(int32_t position)      BufferAddress: null for a pin without a buffer
//   const void* timeInfo()                       TimeInfo: the time-information record, or null
//   void allowSuspend()                          AllowSuspend
//   int32_t pinTotal()                           PinTotal
//   void pinFilePath(int32_t position, intptr_t size, char* buffer)         PinFilePath
//   void messageToGui(uint32_t id, int32_t byteCount, const void* data)     MessageToGui
//   void announceOutput(int32_t position, int32_t state, int64_t time)      AnnounceOutput
//   void routineReplaced()                       RoutineReplaced
//   void otherOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt)
#pragma once

#include <cstdint>

#include "se_abi.h"

template <class Host>
class AudioOpcodes {
public:
    // The host callback the kit calls, with the host as its handle.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt) {
        return static_cast<Host*>(handle)->answerOpcode(opcode, index, value, pointer, opt);
    }

    intptr_t answerOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
        Host& host = static_cast<Host&>(*this);
        switch (opcode) {
            case SE_HOST_ANNOUNCE_OUTPUT:
                // The sample time travels in the pointer argument.
                host.announceOutput(index, static_cast<int32_t>(value),
                                    static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer)));
                return 0;
            case SE_HOST_CURRENT_TIME:
                return static_cast<intptr_t>(host.currentTime());
            case SE_HOST_BUFFER_ADDRESS:
                return reinterpret_cast<intptr_t>(host.bufferAddress(index));
            case SE_HOST_TIME_INFO:
                return reinterpret_cast<intptr_t>(host.timeInfo());
            case SE_HOST_ALLOW_SUSPEND:
                host.allowSuspend();
                return 0;
            case SE_HOST_PIN_TOTAL:
                return host.pinTotal();
            case SE_HOST_PIN_FILE_PATH:
                // The buffer's size travels in the value argument.
                host.pinFilePath(index, value, static_cast<char*>(pointer));
                return 0;
            case SE_HOST_MESSAGE_TO_GUI:
                // The id travels in the value argument, the byte count in the index.
                host.messageToGui(static_cast<uint32_t>(value), index, pointer);
                return 0;
            case SE_HOST_ROUTINE_REPLACED:
                host.routineReplaced();
                return 0;
            default:
                host.otherOpcode(opcode, index, value, pointer, opt);
                return 0;
        }
    }

protected:
    // What a host that watches neither announcements nor routines, and knows no other opcode, does.
    void announceOutput(int32_t, int32_t, int64_t) {}
    void routineReplaced() {}
    void otherOpcode(int32_t, int32_t, intptr_t, void*, float) {}
};
