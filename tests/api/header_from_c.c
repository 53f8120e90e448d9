/* Compiled as C: the public header must stay valid C, and every function
   must keep the signature hosts were built against. */
#include "api/orv.h"

#include <stddef.h>

#pragma GCC diagnostic error "-Wincompatible-pointer-types"
#pragma GCC diagnostic error "-Wimplicit-function-declaration"

#include "header_from_c.h"

/* The callback the C side puts in the speak slot of orv_host. It uses none of its arguments, so it
   can be called with an empty text and a NULL token; the casts to void keep the compiler from
   warning of unused parameters. */
static int speak(void* context, const char* text, void* token) {
    (void)context;
    (void)text;
    (void)token;
    /* orv_c_signatures_match compares this answer with 0, so another value here would make that
       function report a failure. */
    return 0;
}

/* The C compiler works this size out from the public header. A C++ caller can hold it against its
   own sizeof(orv_host); a difference means that the two languages lay the callback table out
   differently. */
size_t orv_c_host_size(void) { return sizeof(orv_host); }
size_t orv_c_host_offset_of_speak(void) { return offsetof(orv_host, speak); }
/* An offset moves when a member before it is added, removed or resized, so comparing it with a
   known number shows a slot inserted in the middle of the table. */
size_t orv_c_host_offset_of_save_history(void) { return offsetof(orv_host, save_history); }
size_t orv_c_host_offset_of_stream_resume(void) { return offsetof(orv_host, stream_resume); }
size_t orv_c_host_offset_of_stream_start_public(void) { return offsetof(orv_host, stream_start_public); }
/* orv_target crosses the interface by pointer, in orv_display_get_target, so both sides must agree
   on its size. */
size_t orv_c_target_size(void) { return sizeof(orv_target); }
size_t orv_c_target_offset_of_rings(void) { return offsetof(orv_target, rings); }
size_t orv_c_target_offset_of_total(void) { return offsetof(orv_target, total); }

int orv_c_signatures_match(void) {
    /* Zeroing the table leaves context and the other slots NULL, so the call through speak below
       passes a defined context. */
    orv_host host = {0};
    /* Each assignment fails to compile when a declaration drifts. */
    { orv_handle* (*f)(const char*, const char*, const char*, const orv_host*) = orv_create; (void)f; }
    { void (*f)(orv_handle*) = orv_start; (void)f; }
    { void (*f)(orv_handle*, int, int, int) = orv_input; (void)f; }
    { void (*f)(orv_handle*, double) = orv_update; (void)f; }
    { void (*f)(orv_handle*, double) = orv_update_speech; (void)f; }
    { int (*f)(orv_handle*, double) = orv_update_connection; (void)f; }
    { uint64_t (*f)(orv_handle*) = orv_display_revision; (void)f; }
    { const char* (*f)(orv_handle*) = orv_display_title; (void)f; }
    { int (*f)(orv_handle*) = orv_display_line_count; (void)f; }
    { const char* (*f)(orv_handle*, int) = orv_display_line; (void)f; }
    { int (*f)(orv_handle*) = orv_display_selected; (void)f; }
    { int (*f)(orv_handle*) = orv_display_leaving; (void)f; }
    { const char* (*f)(orv_handle*) = orv_display_status; (void)f; }
    { int (*f)(orv_handle*) = orv_display_subtitle_count; (void)f; }
    { const char* (*f)(orv_handle*, int) = orv_display_subtitle; (void)f; }
    { void (*f)(orv_handle*, orv_target*) = orv_display_get_target; (void)f; }
    { void (*f)(orv_handle*, int) = orv_display_choose; (void)f; }
    { void (*f)(orv_handle*, int) = orv_display_focus; (void)f; }
    { void (*f)(orv_handle*, int) = orv_set_native_menus; (void)f; }
    { void (*f)(orv_handle*, int) = orv_set_terminal_keys; (void)f; }
    { void (*f)(orv_handle*, void*) = orv_speech_done; (void)f; }
    { const char* (*f)(orv_handle*, const char*) = orv_phrase; (void)f; }
    { const char* (*f)(orv_handle*, const char*, int64_t, int64_t) = orv_phrase_n; (void)f; }
    { void (*f)(orv_handle*, const char*) = orv_say; (void)f; }
    { void (*f)(orv_handle*) = orv_goodbye; (void)f; }
    { void (*f)(orv_handle*, const char*, int, const char*) = orv_store_answered; (void)f; }
    { void (*f)(orv_handle*, const char*, int) = orv_say_with; (void)f; }
    { void (*f)(orv_handle*, const char*) = orv_log; (void)f; }
    { void (*f)(orv_handle*) = orv_edge_sound; (void)f; }
    { const char* (*f)(orv_handle*) = orv_title; (void)f; }
    { void (*f)(orv_handle*) = orv_refresh; (void)f; }
    { void (*f)(orv_handle*, void*, int, const char* const*, const int*) = orv_form_done; (void)f; }
    { void (*f)(orv_handle*, int, const char*) = orv_file_saved; (void)f; }
    { int (*f)(void) = orv_view_count; (void)f; }
    { int (*f)(int) = orv_view_number; (void)f; }
    { const char* (*f)(orv_handle*, int) = orv_view_name; (void)f; }
    { const char* (*f)(orv_handle*, int) = orv_view_refusal; (void)f; }
    { int (*f)(orv_handle*, const char*) = orv_settings_import; (void)f; }
    { const char* (*f)(orv_handle*) = orv_settings_import_refusal; (void)f; }
    { void (*f)(orv_handle*, int) = orv_view_entered; (void)f; }
    { void (*f)(orv_handle*) = orv_host_prompt_opened; (void)f; }
    { void (*f)(orv_handle*) = orv_host_prompt_closed; (void)f; }
    { int (*f)(orv_handle*) = orv_voice_line_count; (void)f; }
    { const char* (*f)(orv_handle*, int) = orv_voice_line; (void)f; }
    { void (*f)(orv_handle*, int, int) = orv_voice_param; (void)f; }
    { void (*f)(orv_handle*, int, int) = orv_voice_step; (void)f; }
    { void (*f)(orv_handle*, int) = orv_voice_mute; (void)f; }
    { void (*f)(orv_handle*) = orv_voice_unmute_all; (void)f; }
    { void (*f)(orv_handle*, int) = orv_voice_enter; (void)f; }
    { void (*f)(orv_handle*) = orv_voice_toggle_mic; (void)f; }
    { const char* (*f)(orv_handle*) = orv_history_html; (void)f; }
    { int (*f)(orv_handle*) = orv_history_count; (void)f; }
    { int (*f)(orv_handle*, int, const void*, int) = orv_stream_data; (void)f; }
    /* This assignment is a check too: it compiles only while the slot's type matches speak. */
    host.speak = speak;
    /* The NULL handle is safe from C as well. */
    return host.speak(host.context, "", NULL) == 0 && orv_display_selected(NULL) == -1 &&
           orv_display_title(NULL)[0] == '\0';
}
