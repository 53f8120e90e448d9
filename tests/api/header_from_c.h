#pragma once
// What header_from_c.c, compiled as C, reports about the public header.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

size_t orv_c_host_size(void);
size_t orv_c_host_offset_of_speak(void);
size_t orv_c_host_offset_of_save_history(void);
size_t orv_c_host_offset_of_stream_resume(void);
size_t orv_c_host_offset_of_stream_start_public(void);
size_t orv_c_target_size(void);
size_t orv_c_target_offset_of_rings(void);
size_t orv_c_target_offset_of_total(void);
int orv_c_signatures_match(void);

#ifdef __cplusplus
}
#endif
