/* The plain C interface between a host and a module deliverable: records, events, opcodes. */
#ifndef SE_ABI_H
#define SE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Versions and magic ------------------------------------------------------------------- */

#define SE_PLUG_MAGIC 0x47554C50u /* "PLUG", first character in the lowest byte */
#define SE_ABI_VERSION 1
#define SE_SDK_VERSION 2230

/* Four characters packed into 32 bits, the first character in the lowest byte. */
#define SE_FOURCC(a, b, c, d)                                                                  \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))

/* ---- Module description ------------------------------------------------------------------- */

/* Filled by getModuleProperties. The host zeroes it (or sets hostField) before the call. */
typedef struct SEModuleInfo {
    const char* name;
    const char* identifier;
    const char* about;
    int32_t hostField; /* left as the host set it */
    int32_t flags;
    int32_t sdkVersion; /* written for every index */
} SEModuleInfo;

/* ---- Pins --------------------------------------------------------------------------------- */

enum SEPinDirection { SE_DIR_IN = 0, SE_DIR_OUT = 1 };

enum SEPinKind {
    SE_KIND_LIST = 0,  /* int16_t; list text gives labels by position or label=value pairs */
    SE_KIND_TEXT = 1,  /* const char*: host-owned NUL-terminated string */
    SE_KIND_BOOL = 4,  /* one byte */
    SE_KIND_AUDIO = 5, /* float*: buffer of blockSize floats, address from BufferAddress */
    SE_KIND_FLOAT = 6, /* float */
    SE_KIND_INT = 8    /* int32_t */
};

enum SEPinFlag {
    SE_PIN_FILENAME = 0x10,  /* list text: extension; default text: file name */
    SE_PIN_HOST_100 = 0x100, /* passed to the host as declared */
    SE_PIN_GUI = 0x400,      /* belongs to the GUI object */
    SE_PIN_SHARED = 0x8000,  /* with SE_PIN_GUI: the audio object carries it too */
    SE_PIN_HOST_10000 = 0x10000
};

/* A pin is part of the audio object's pin array unless it is a GUI pin without SE_PIN_SHARED. */
#define SE_PIN_IN_AUDIO_ARRAY(flags) (((flags)&SE_PIN_GUI) == 0 || ((flags)&SE_PIN_SHARED) != 0)

/* Filled by the DescribePin event. Fields a module does not set stay as the host left them,
   so a host zeroes the record first. */
typedef struct SEPinDeclaration {
    void* variableAddress; /* where the host writes the pin's value (audio: the buffer pointer) */
    int32_t direction;     /* SEPinDirection */
    int32_t kind;          /* SEPinKind */
    const char* name;
    const char* defaultText;
    const char* listText;
    int32_t flags; /* SEPinFlag bits */
} SEPinDeclaration;

/* Pin states carried by the pin-state event and AnnounceOutput. */
enum SEPinState {
    SE_STATE_STATIC = 0,   /* what a state 1 becomes once the module has seen it */
    SE_STATE_ONE_OFF = 1,  /* constant from the event's sample on */
    SE_STATE_STREAMING = 2 /* changing every sample */
};

/* ---- Host callback ------------------------------------------------------------------------ */

/* One callback serves both objects: (host handle, opcode, index, value, pointer, float). */
typedef intptr_t (*SEHostCallback)(void* hostHandle, int32_t opcode, int32_t index, intptr_t value,
                                   void* pointer, float opt);

/* Opcodes an audio object calls. */
enum SEHostOpcode {
    SE_HOST_ANNOUNCE_OUTPUT = 0,  /* index pin; value state; pointer (intptr_t) sample time */
    SE_HOST_CURRENT_TIME = 3,     /* result: sample clock of the first sample of this call */
    SE_HOST_TIME_INFO = 9,        /* value 0x600; result: time record pointer or 0 (tempo: double at 32) */
    SE_HOST_BUFFER_ADDRESS = 7,   /* index pin; result: its float buffer */
    SE_HOST_ALLOW_SUSPEND = 10,   /* outputs announced constant: the host may stop calling */
    SE_HOST_PIN_TOTAL = 14,       /* result: number of pin declarations */
    SE_HOST_PIN_FILE_PATH = 16,   /* index pin; value buffer size; pointer buffer for the path */
    SE_HOST_MESSAGE_TO_GUI = 17,  /* index byte count; value id; pointer data */
    SE_HOST_ROUTINE_REPLACED = 22 /* the installed process routine changed */
};

/* Byte offset of the tempo (a double, beats per minute) in the time-information record. */
#define SE_TIME_INFO_TEMPO_OFFSET 32

/* Opcodes a GUI object calls. */
enum SEGuiOpcode {
    SE_GUI_REDRAW = 0,
    SE_GUI_MESSAGE_TO_AUDIO = 2,   /* index byte count; value id; pointer data */
    SE_GUI_SET_PANEL_SIZE = 3,     /* index 100; value 60 */
    SE_GUI_PANEL_SETTING = 4,      /* index 1 */
    SE_GUI_SET_PIN_TEXT = 6,       /* index pin; pointer NUL-terminated text */
    SE_GUI_GET_PIN_TEXT = 7,       /* index pin; result: host-owned text, copy at once */
    SE_GUI_GET_PIN_VALUE = 14,     /* index pin; pointer: 32 bits the host writes */
    SE_GUI_SET_PIN_VALUE = 15,     /* index pin; value integer; opt float */
    SE_GUI_SET_PIN_LIST = 16,      /* index pin; pointer list text */
    SE_GUI_CAPTURE_MOUSE = 18,     /* pointer SEPanelInfo */
    SE_GUI_RELEASE_MOUSE = 19,     /* pointer SEPanelInfo */
    SE_GUI_IS_MOUSE_CAPTURED = 20, /* pointer SEPanelInfo; result non-zero while captured */
    SE_GUI_RESOLVE_FILE_NAME = 24, /* value 300; pointer UTF-16 buffer of 300, rewritten in place */
    /* Ours: the common file dialogs and message boxes, run by the host for the object. */
    SE_GUI_OPEN_FILE_DIALOG = 100, /* pointer SEFileDialog; result 1 confirmed, 0 cancelled or failed */
    SE_GUI_SAVE_FILE_DIALOG = 101, /* pointer SEFileDialog; result 1 confirmed, 0 cancelled or failed */
    SE_GUI_DIALOG_ERROR = 102,     /* result: why the last dialog answered 0 (0 cancelled) */
    SE_GUI_MESSAGE_BOX = 103       /* pointer SEMessageBox; result the button pressed (1 OK), 0 failed */
};

/* ---- File dialogs and message boxes -------------------------------------------------------- */

/* What GetOpenFileNameA and GetSaveFileNameA take. The dialog has no owner window. The host writes
   the chosen full path into file and the name without its folder into fileTitle, each NUL-terminated
   within its size, and never past it; a path or name that does not fit answers 0 with the dialog
   error SE_DIALOG_BUFFER_TOO_SMALL. */
typedef struct SEFileDialog {
    uint32_t size;        /* sizeof(SEFileDialog); later versions only append */
    uint32_t structSize;  /* the OPENFILENAMEA size a Windows call gets: 76, its oldest form */
    const char* filter;   /* pairs of display text and pattern, each ended by a NUL; one more NUL ends them */
    uint32_t filterIndex; /* the pair shown first, from 1; 0: the first pair */
    uint32_t flags;       /* SEFileDialogFlag bits */
    char* file;           /* in: the starting name (or path); out: the full path chosen */
    uint32_t fileSize;    /* characters file may hold, the NUL included */
    uint32_t fileTitleSize;
    char* fileTitle;              /* out: the chosen name without its folder; may be null */
    const char* initialFolder;    /* null: the host's choice */
    const char* title;            /* null: the host's usual title ("Open", "Save As") */
    const char* defaultExtension; /* null: no extension is added to a name typed without one */
} SEFileDialog;

/* Flags of SEFileDialog, with the Windows numbers (OFN_...). */
enum SEFileDialogFlag {
    SE_DIALOG_OVERWRITE_PROMPT = 0x2, /* save: ask before an existing file is chosen */
    SE_DIALOG_NO_CHANGE_DIR = 0x8,    /* the process's current folder stays where it was */
    SE_DIALOG_PATH_MUST_EXIST = 0x800,
    SE_DIALOG_FILE_MUST_EXIST = 0x1000,
    SE_DIALOG_NO_NETWORK_BUTTON = 0x20000
};

/* SE_GUI_DIALOG_ERROR's answer when the path or name did not fit its buffer (FNERR_BUFFERTOOSMALL). */
#define SE_DIALOG_BUFFER_TOO_SMALL 0x3003

/* What MessageBoxA takes; the box has no owner window. */
typedef struct SEMessageBox {
    uint32_t size;  /* sizeof(SEMessageBox); later versions only append */
    uint32_t style; /* MessageBoxA's type bits: 0 is one OK button and no icon */
    const char* text;
    const char* caption;
} SEMessageBox;

/* ---- Drawing ------------------------------------------------------------------------------ */

/* The device context GuiPaint carries: a pointer to this table, filled by the host. The functions follow
   the Windows drawing calls and their rules: a line excludes its last pixel, a rectangle excludes its
   right and bottom edges, selectObject returns the object it replaced. Handles are the host's; 0 is none. */
#define SE_DRAW_MAGIC 0x57415244u /* "DRAW", first character in the lowest byte */

typedef uintptr_t SEDrawObject;
typedef struct SEDrawPoint {
    int32_t x;
    int32_t y;
} SEDrawPoint;
typedef struct SEDrawRect {
    int32_t left;
    int32_t top;
    int32_t right;  /* excluded */
    int32_t bottom; /* excluded */
} SEDrawRect;
typedef struct SEDrawSize {
    int32_t cx;
    int32_t cy;
} SEDrawSize;

/* Pen styles, with the Windows numbers. Pens are one pixel wide. */
enum SEPenStyle { SE_PEN_SOLID = 0, SE_PEN_DOT = 2, SE_PEN_DASH_DOT = 3 };
/* Background modes: whether text cells and the gaps of styled pens are filled with the background colour. */
enum SEBackgroundMode { SE_BK_TRANSPARENT = 1, SE_BK_OPAQUE = 2 };
/* Text alignment: the point given to textOut is the top-left corner of the text. */
#define SE_TEXT_ALIGN_LEFT_TOP 0u

/* Colours are Windows COLORREFs: red in bits 0 to 7, green 8 to 15, blue 16 to 23. */
typedef struct SEDrawingTable {
    uint32_t magic; /* SE_DRAW_MAGIC */
    uint32_t size;  /* sizeof(SEDrawingTable); later versions only append */
    void* context;  /* passed back as the first argument of every function */
    SEDrawObject (*createSolidBrush)(void* context, uint32_t colour);
    int32_t (*fillRect)(void* context, const SEDrawRect* rect, SEDrawObject brush);
    SEDrawObject (*createPen)(void* context, int32_t style, int32_t width, uint32_t colour);
    /* height < 0: character height in pixels; > 0: cell height; 0: the host's default */
    SEDrawObject (*createFont)(void* context, const char* face, int32_t height);
    SEDrawObject (*selectObject)(void* context, SEDrawObject object); /* result: the object replaced */
    int32_t (*deleteObject)(void* context, SEDrawObject object);
    int32_t (*moveTo)(void* context, int32_t x, int32_t y, SEDrawPoint* previous); /* previous may be null */
    int32_t (*lineTo)(void* context, int32_t x, int32_t y);
    int32_t (*polyline)(void* context, const SEDrawPoint* points, int32_t count);
    uint32_t (*setTextColor)(void* context, uint32_t colour);    /* result: the previous colour */
    int32_t (*setBkMode)(void* context, int32_t mode);           /* result: the previous mode, 0 on failure */
    uint32_t (*setTextAlign)(void* context, uint32_t alignment); /* result: the previous alignment */
    int32_t (*textOut)(void* context, int32_t x, int32_t y, const char* text, int32_t length);
    int32_t (*getTextExtent)(void* context, const char* text, int32_t length, SEDrawSize* size);
} SEDrawingTable;

/* ---- Module side -------------------------------------------------------------------------- */

/* Events a host sends an audio object through SEPlug.dispatch. */
enum SEModuleEvent {
    SE_EV_ACTIVATE = 0,          /* the kit builds the pin array; the module sizes and installs a routine */
    SE_EV_DISPOSE = 1,           /* the object is destroyed; the record must not be used again */
    SE_EV_RATE_CHANGE = 2,       /* opt: sample rate in Hz */
    SE_EV_BLOCK_CHANGE = 3,      /* value: block size in samples */
    SE_EV_DESCRIBE_PIN = 6,      /* index; pointer SEPinDeclaration; result 1, or 0 past the last pin */
    SE_EV_MESSAGE_FROM_GUI = 12, /* index byte count; value id; pointer data */
    SE_EV_ROUTINE_QUERY = 13,    /* result: const char* name of the installed routine, or 0 */
    SE_EV_PIN_STATE = 32         /* index pin position; value SEPinState */
};

/* Events a host sends a GUI object through SEPlug.guiDispatch. */
enum SEGuiEvent {
    SE_GUI_EV_OPEN = 0,       /* index 1 sets the restore flag */
    SE_GUI_EV_DISPOSE = 1,    /* answers 1; the record must not be used again */
    SE_GUI_EV_PAINT = 2,      /* value device context (pointer-sized); pointer SEPanelInfo */
    SE_GUI_EV_MOUSE_DOWN = 3, /* index x; value y; pointer SEPanelInfo; keys SEKeyBits */
    SE_GUI_EV_MOUSE_UP = 4,
    SE_GUI_EV_MOUSE_MOVE = 5,
    SE_GUI_EV_MESSAGE_FROM_AUDIO = 6, /* index byte count; value id; pointer data */
    SE_GUI_EV_PIN_CHANGE = 7          /* index pin */
};

/* Key bits of mouse events: the Windows mouse flags. */
enum SEKeyBits { SE_KEY_LBUTTON = 1, SE_KEY_RBUTTON = 2, SE_KEY_SHIFT = 4, SE_KEY_CONTROL = 8 };

/* The host's record of a panel. Only the first two fields are read by modules. */
typedef struct SEPanelInfo {
    int32_t width;
    int32_t height;
    void* hostData;
} SEPanelInfo;

enum SEPlugKind { SE_PLUG_AUDIO = 1, SE_PLUG_GUI = 2 };

struct SEPlug;
typedef intptr_t (*SEDispatchFn)(struct SEPlug* plug, int32_t event, int32_t index, intptr_t value,
                                 void* pointer, float opt);
typedef intptr_t (*SEGuiDispatchFn)(struct SEPlug* plug, int32_t event, int32_t index, intptr_t value,
                                    void* pointer, int32_t keys);
typedef void (*SEProcessFn)(struct SEPlug* plug, int32_t offset, int32_t count);

/* What makeModule returns: one record per object, owned by the object. */
typedef struct SEPlug {
    uint32_t magic;      /* SE_PLUG_MAGIC */
    uint32_t abiVersion; /* SE_ABI_VERSION */
    int32_t kind;        /* SEPlugKind */
    int32_t reserved;
    SEDispatchFn dispatch;       /* audio objects; null for GUI objects */
    SEProcessFn process;         /* audio objects: runs the installed routine on [offset, offset+count) */
    SEGuiDispatchFn guiDispatch; /* GUI objects; null for audio objects */
    void* object;                /* the module's own; hosts leave it alone */
} SEPlug;

/* The two exports of every deliverable. */
typedef int32_t (*SEGetModulePropertiesFn)(int32_t index, SEModuleInfo* info);
typedef SEPlug* (*SEMakeModuleFn)(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

#ifdef __cplusplus
}
#endif

#endif /* SE_ABI_H */
