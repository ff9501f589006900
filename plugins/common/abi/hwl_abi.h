/* The calling contract between Velnoris and its hardware plug-ins (*.hwl).
 *
 * Every entry is exported under its exact name with C linkage. Each parameter is one machine
 * word; no entry returns a value: results go through pointers that the host passes. The host
 * owns every buffer; a plug-in writes into it during the call and keeps no pointer afterwards.
 * No exception and no C++ type ever crosses this boundary.
 */
#ifndef VELNORIS_HWL_ABI_H
#define VELNORIS_HWL_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define HWL_CALL __stdcall
#else
#define HWL_CALL
#endif

#if defined(_WIN32)
#define HWL_EXPORT __declspec(dllexport)
#else
#define HWL_EXPORT __attribute__((visibility("default")))
#endif

typedef unsigned char hwl_flag;       /* 0 or 1 */
typedef unsigned char hwl_label[256]; /* length byte, then up to 255 cp1252 bytes */

enum {
  HWL_LABEL_COUNT = 128,  /* entries of the host's label table: 0-63 analog, 64-127 digital */
  HWL_VALUE_COUNT = 64,   /* entries of each value table */
  HWL_DESC_BYTES = 256    /* size of the host's description buffer */
};

/* lpt, com, joy: host-owned single bytes, written with the port kinds the plug-in drives. */
typedef void(HWL_CALL *hwl_GetPortsAvail)(hwl_flag *lpt, hwl_flag *com, hwl_flag *joy);
/* Base addresses by value; only the low 16 bits of each are meaningful. */
typedef void(HWL_CALL *hwl_SetActivePortBaseAddr)(uintptr_t lpt, uintptr_t com, uintptr_t joy);
/* desc: host-owned buffer of maxLength + 1 bytes; desc[0] := n <= maxLength, desc[1..n] := text. */
typedef void(HWL_CALL *hwl_GetShortDesc)(unsigned char *desc, uintptr_t maxLength);
typedef void(HWL_CALL *hwl_GetLongDesc)(unsigned char *desc, uintptr_t maxLength);
/* fullScale: host-owned double, volts, 0 without converter. */
typedef void(HWL_CALL *hwl_GetCANFullScale)(double *fullScale);
/* bits, count: host-owned single bytes. */
typedef void(HWL_CALL *hwl_GetCANResolution)(unsigned char *bits);
typedef void(HWL_CALL *hwl_GetAnalogInputsCapacity)(unsigned char *count);
typedef void(HWL_CALL *hwl_GetDigitalInputsCapacity)(unsigned char *count);
/* labels: host-owned table of lastIndex + 1 entries; entries above lastIndex are never written. */
typedef void(HWL_CALL *hwl_GetInputsLabel)(hwl_label *labels, uintptr_t lastIndex);
/* detected, ok: host-owned single bytes. */
typedef void(HWL_CALL *hwl_InterfaceDetected)(hwl_flag *detected);
typedef void(HWL_CALL *hwl_RunTest)(hwl_flag *ok);
typedef void(HWL_CALL *hwl_InitHard)(hwl_flag *ok);
typedef void(HWL_CALL *hwl_ResetHard)(hwl_flag *ok);
/* analog: host-owned lastAnalog + 1 doubles; digital: host-owned lastDigital + 1 bytes;
 * entries beyond the plug-in's capacity or the last index stay as the host passed them. */
typedef void(HWL_CALL *hwl_ReadValues)(double *analog, uintptr_t lastAnalog, hwl_flag *digital,
                                       uintptr_t lastDigital, hwl_flag *ok);

/* Exported by the Velnoris executable, looked up by plug-ins with dlsym(RTLD_DEFAULT, ...):
 * shows a message box with a cp1252 text (NUL-terminated, borrowed for the call only). A
 * plug-in loaded by another host finds no such symbol and writes the text to stderr. */
#define HWL_HOST_MESSAGE_SYMBOL "velnoris_plugin_message"
typedef void (*hwl_host_message)(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* VELNORIS_HWL_ABI_H */
