/*
 * orv.h - the Orvane core, as a host drives it.
 *
 * A host (the desktop shell, a test) creates one core handle with
 * orv_create(), giving it a resource folder, a data folder, a language and a
 * table of callbacks (orv_host). It then calls orv_start() once, feeds key
 * events to orv_input(), runs one frame per timer tick with orv_update(), and
 * reads back the display model, phrases and other texts. Everything the core
 * wants from the platform (speech, sockets, forms, files, secure storage,
 * haptics) it asks for through the callbacks.
 *
 * This header is the whole contract; it is valid C (C99 and later) and C++.
 *
 * CONVENTIONS
 *
 *  - Strings cross the interface as NUL-terminated UTF-8. A text the host
 *    passes in that is no valid UTF-8 is taken with each byte that starts no
 *    valid sequence replaced by U+FFFD (paths are taken as given). Booleans and counts
 *    are int; an int argument used as a boolean is true when it is not 0.
 *    Time steps are double seconds.
 *  - Every function takes the handle first, except orv_create() and the
 *    readers of fixed lists (orv_view_count, orv_view_number,
 *    orv_leaderboard_game_count, orv_leaderboard_game_id,
 *    orv_friends_section_count).
 *  - A NULL handle is accepted everywhere: nothing changes and the function
 *    returns its "none" value: "" (never NULL), 0, or -1 where documented.
 *  - An index below 0 or not below the current count returns the same "none"
 *    value and changes nothing.
 *  - Errors never cross the interface. A function that fails (the entry
 *    points that run screen code above all) writes
 *    "api: <function> failed: <what>" to the debug log ("debug.txt" in the
 *    data folder) and returns normally, with its "none" value.
 *
 * LIFETIMES
 *
 *  - The handle is never destroyed: there is no destroy function, and a
 *    handle stays valid until the process ends. The callbacks' context need
 *    not: once orv_goodbye() has returned the core makes no call to the
 *    host, from any thread (see orv_goodbye).
 *  - orv_create() copies the callback table; later changes to the host's own
 *    table have no effect.
 *  - Strings the core passes to a callback are valid only during that call;
 *    the host copies what it keeps.
 *  - Lists follow a count-then-get pattern: the count function
 *    (orv_<list>_count) rebuilds that list inside the handle and returns its
 *    length; the get functions index into it, and the strings they return
 *    stay valid until the next count call of the same list.
 *  - Strings returned by the display readers (orv_display_title, _line,
 *    _subtitle) stay valid until an orv_update() replaces the display model
 *    (an update that finds no change keeps them).
 *  - orv_voice_line() strings stay valid until the next
 *    orv_voice_line_count(); every other voice-panel call rebuilds the panel
 *    too, so count again after one.
 *  - Functions that return one single text (orv_phrase, orv_phrase_n,
 *    orv_title, orv_view_name, orv_view_refusal, the leaderboard's game,
 *    period and mode names, orv_friends_section_name,
 *    orv_friend_remove_question) share one buffer in the
 *    handle: each such call overwrites the text of the previous one, so copy
 *    it before the next such call.
 *  - orv_history_html() returns a page that stays valid until the next
 *    orv_history_html() call on the same handle.
 *  - The tokens given with speak and show_form are opaque numbers, not
 *    addresses: each names one request for the life of the process, so an
 *    answer that comes late or twice can never match a newer request.
 *
 * THREADS
 *
 *  - The host makes every call from one thread, its main thread, except
 *    orv_speech_done(), which may come from any thread at any time after the
 *    speak callback was entered (also from inside it), and the socket events
 *    orv_net_opened(), orv_net_received(), orv_net_received_binary() and
 *    orv_net_closed(), which may come from any thread.
 *  - The callbacks are called on the host's main thread, inside the core's
 *    functions, unless documented otherwise below.
 *  - The display readers must not run during an orv_update().
 *
 * KEYS
 *
 *  - The core takes it that the host reports each key's release when the
 *    key is let go (orv_input with down 0), as a desktop does. A host that
 *    cannot (a terminal without the kitty keyboard protocol sends a release
 *    at once after every press) says so with orv_set_key_releases(h, 0):
 *    what is played by holding a key is then played with presses alone.
 *    Such a host may still tell a held key by the timing of the terminal's
 *    auto-repeat: it passes the repeats with repeat 1 and, when they stop,
 *    a release with repeat 1 (down 0, repeat 1: the held key was let go).
 *    Screens that ignore repeats ignore that release too; archery takes it
 *    as the shoot key let go, so holding works there as well.
 *  - Press time. Screens that measure a key's timing (the latency test,
 *    archery's shot) date an event by when orv_input is called. A host that
 *    holds an event back to learn what it is (the terminal waits for the
 *    next bytes to tell a second press from a held key's first repeat, and
 *    tells a hold's end only once the repeats stop) passes it with
 *    orv_input_late() and its age: the seconds between when it was made and
 *    the call. The core dates it back by that much, so no wait of the host
 *    is ever part of a measured press. The terminal host dates a press by
 *    the read that brought its bytes, and the end of a hold half a repeat
 *    interval after its last repeat.
 */
#ifndef ORV_H
#define ORV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * ACTION NUMBERS
 *
 * orv_input() takes one number per complete command: the host folds the
 * modifiers into it (Shift+Up is ORV_ACTION_STEP_UP, not Up with Shift).
 * The frame answers the menu and global actions on every screen; every
 * other number reaches the top screen unchanged, and the screen gives it
 * its meaning. The numbers never change, so a host may keep them in its
 * own key tables.
 *
 * The numbers that only the games interpret are named for the key the hosts
 * send them for (ORV_ACTION_KEY_D), since one key means something else in
 * each game; each game's names for them follow, as aliases of the same
 * numbers. A number no key sends (41, 42, 70) is reached through tests and
 * scripted hosts only.
 */
enum orv_action {
    ORV_ACTION_NONE = 0, /* no command: the hosts' value for an unbound key */

    /* Menu actions. */
    ORV_ACTION_UP = 1,       /* previous menu line */
    ORV_ACTION_DOWN = 2,     /* next menu line */
    ORV_ACTION_LEFT = 3,     /* in a menu, steps an option menu's choice */
    ORV_ACTION_RIGHT = 4,    /* in a menu, steps an option menu's choice */
    ORV_ACTION_FIRST = 5,    /* first menu line */
    ORV_ACTION_LAST = 6,     /* last menu line */
    ORV_ACTION_ACTIVATE = 7, /* activate the current line */
    ORV_ACTION_SELECT = 8,   /* the same as ORV_ACTION_ACTIVATE in a menu */
    ORV_ACTION_BACK = 9,

    /* Global actions, answered on every screen. */
    ORV_ACTION_HELP = 10,             /* the help of the top screen */
    ORV_ACTION_SHORTCUTS = 11,        /* the list of shortcuts */
    ORV_ACTION_SILENCE = 12,          /* silence the speech */
    ORV_ACTION_NEXT_CHANNEL = 15,     /* the spoken mixer's next channel */
    ORV_ACTION_VOLUME_DOWN = 16,      /* the mixer channel's volume down */
    ORV_ACTION_VOLUME_UP = 17,        /* the mixer channel's volume up */
    ORV_ACTION_INVITE = 25,           /* invite a player to one's table */
    ORV_ACTION_JOIN_INVITATION = 26,  /* join the pending invitation */
    ORV_ACTION_TABLE_PRIVACY = 27,    /* make one's table private or public */
    ORV_ACTION_SPECTATOR = 28,        /* become spectator or player */
    ORV_ACTION_WHO_HOSTS = 29,        /* say who hosts the table */
    ORV_ACTION_STREAM_STOP = 30,      /* stop the radio, or open its window */
    ORV_ACTION_STREAM_TITLE = 31,     /* say the radio station and title */
    ORV_ACTION_TABLE_KEY = 32,        /* leave the online table, or quit the local game */
    ORV_ACTION_MANUAL = 34,           /* the manual page of the current screen */
    ORV_ACTION_CHANGES = 35,          /* the manual's page of changes */
    ORV_ACTION_PREVIOUS_CHANNEL = 45, /* the spoken mixer's previous channel */

    /* Keys of every table: the local table and saved-games screens, the
       lobby's table menu, the options menus and the games (archery and hen
       sprint know no others). */
    ORV_ACTION_LEFT_SHIFT = 13,  /* the left Shift key alone */
    ORV_ACTION_RIGHT_SHIFT = 14, /* the right Shift key alone */
    ORV_ACTION_ADD_BOT = 18,
    ORV_ACTION_REMOVE_BOT = 19,
    ORV_ACTION_WHOSE_TURN = 20,
    ORV_ACTION_SCORE = 21,       /* the player's own score, stack or balance */
    ORV_ACTION_SAVE = 22,        /* save the table */
    ORV_ACTION_DELETE = 23,      /* delete the selected saved table */
    ORV_ACTION_CALL_TESTER = 24, /* call a tester to one's online table */
    ORV_ACTION_ROUND = 33,       /* round or hand information (poker: raise on one's turn) */
    ORV_ACTION_STEP_UP = 36,     /* a larger value: an option, a bet */
    ORV_ACTION_STEP_DOWN = 37,   /* a smaller value */

    /* Keys the games give a meaning of their own, by the key the hosts send
       them for. A digit key asks for the card at that place. */
    ORV_ACTION_KEY_D = 38,
    ORV_ACTION_KEY_P = 39,
    ORV_ACTION_KEY_A = 40,
    ORV_ACTION_KEY_V = 43,
    ORV_ACTION_KEY_SHIFT_T = 44,
    ORV_ACTION_DIGIT_1 = 46,
    ORV_ACTION_DIGIT_2 = 47,
    ORV_ACTION_DIGIT_3 = 48,
    ORV_ACTION_DIGIT_4 = 49,
    ORV_ACTION_DIGIT_5 = 50,
    ORV_ACTION_DIGIT_6 = 51,
    ORV_ACTION_DIGIT_7 = 52,
    ORV_ACTION_DIGIT_8 = 53,
    ORV_ACTION_DIGIT_9 = 54,
    ORV_ACTION_SHIFT_DIGIT_1 = 55,
    ORV_ACTION_SHIFT_DIGIT_2 = 56,
    ORV_ACTION_SHIFT_DIGIT_3 = 57,
    ORV_ACTION_SHIFT_DIGIT_4 = 58,
    ORV_ACTION_SHIFT_DIGIT_5 = 59,
    ORV_ACTION_SHIFT_DIGIT_6 = 60,
    ORV_ACTION_SHIFT_DIGIT_7 = 61,
    ORV_ACTION_SHIFT_DIGIT_8 = 62,
    ORV_ACTION_SHIFT_DIGIT_9 = 63,
    ORV_ACTION_KEY_G = 64,
    ORV_ACTION_KEY_SHIFT_G = 65,
    ORV_ACTION_KEY_F = 66,
    ORV_ACTION_KEY_C = 67,
    ORV_ACTION_KEY_E = 71,
    ORV_ACTION_KEY_SHIFT_R = 72,
    ORV_ACTION_KEY_SHIFT_S = 73,
    ORV_ACTION_KEY_SHIFT_W = 74,
    ORV_ACTION_KEY_I = 75,
    ORV_ACTION_KEY_L = 76,
    ORV_ACTION_KEY_X = 77,
    ORV_ACTION_KEY_CTRL_RETURN = 78,

    /* Blackjack. The digits read the player's cards, Shift with the digits
       the dealer's. */
    ORV_ACTION_BLACKJACK_BET_UP = ORV_ACTION_STEP_UP,
    ORV_ACTION_BLACKJACK_BET_DOWN = ORV_ACTION_STEP_DOWN,
    ORV_ACTION_BLACKJACK_DOUBLE = ORV_ACTION_KEY_D,
    ORV_ACTION_BLACKJACK_SPLIT = ORV_ACTION_KEY_P,
    ORV_ACTION_BLACKJACK_SURRENDER = ORV_ACTION_KEY_A,
    ORV_ACTION_BLACKJACK_MY_HANDS = 41,
    ORV_ACTION_BLACKJACK_DEALER_CARDS = 42,
    ORV_ACTION_BLACKJACK_BALANCE_STAKE = ORV_ACTION_KEY_V,
    ORV_ACTION_BLACKJACK_WHOLE_TABLE = ORV_ACTION_KEY_SHIFT_T,
    ORV_ACTION_BLACKJACK_HAND_TOTAL = ORV_ACTION_KEY_G,
    ORV_ACTION_BLACKJACK_DEALER_TOTAL = ORV_ACTION_KEY_SHIFT_G,

    /* Poker. The digits read the player's cards. */
    ORV_ACTION_POKER_HAND = ORV_ACTION_KEY_D,
    ORV_ACTION_POKER_POT = ORV_ACTION_KEY_P,
    ORV_ACTION_POKER_ALL_IN = ORV_ACTION_KEY_A,
    ORV_ACTION_POKER_TO_CALL = ORV_ACTION_KEY_V,
    ORV_ACTION_POKER_TABLE = ORV_ACTION_KEY_SHIFT_T,
    ORV_ACTION_POKER_BEST = ORV_ACTION_KEY_G,
    ORV_ACTION_POKER_FOLD = ORV_ACTION_KEY_F,
    ORV_ACTION_POKER_CHECK_CALL = ORV_ACTION_KEY_C,
    ORV_ACTION_POKER_RAISE = 70,
    ORV_ACTION_POKER_BOARD = ORV_ACTION_KEY_E,
    ORV_ACTION_POKER_RULES = ORV_ACTION_KEY_SHIFT_R,
    ORV_ACTION_POKER_CHIPS = ORV_ACTION_KEY_SHIFT_S,
    ORV_ACTION_POKER_SEATED = ORV_ACTION_KEY_SHIFT_W,
    ORV_ACTION_POKER_INVESTED = ORV_ACTION_KEY_I,
    ORV_ACTION_POKER_BLIND_TIMER = ORV_ACTION_KEY_L,
    ORV_ACTION_POKER_STOP = ORV_ACTION_KEY_X,

    /* President. */
    ORV_ACTION_PRESIDENT_LAY = ORV_ACTION_ACTIVATE,
    ORV_ACTION_PRESIDENT_HAND = ORV_ACTION_KEY_D,
    ORV_ACTION_PRESIDENT_PASS = ORV_ACTION_KEY_P,
    ORV_ACTION_PRESIDENT_CARDS_LEFT = ORV_ACTION_KEY_C,
    ORV_ACTION_PRESIDENT_TABLE = ORV_ACTION_KEY_E,
    ORV_ACTION_PRESIDENT_RULES = ORV_ACTION_KEY_SHIFT_R,
    ORV_ACTION_PRESIDENT_SCORES = ORV_ACTION_KEY_SHIFT_S,
    ORV_ACTION_PRESIDENT_SEATED = ORV_ACTION_KEY_SHIFT_W,
    ORV_ACTION_PRESIDENT_STOP = ORV_ACTION_KEY_X,

    /* Hangman. */
    ORV_ACTION_HANGMAN_LETTER = ORV_ACTION_ACTIVATE,
    ORV_ACTION_HANGMAN_WORD = ORV_ACTION_KEY_D,
    ORV_ACTION_HANGMAN_ERRORS_LEFT = ORV_ACTION_KEY_V,
    ORV_ACTION_HANGMAN_RULES = ORV_ACTION_KEY_SHIFT_R,
    ORV_ACTION_HANGMAN_ALL_POINTS = ORV_ACTION_KEY_SHIFT_S,
    ORV_ACTION_HANGMAN_SEATED = ORV_ACTION_KEY_SHIFT_W,
    ORV_ACTION_HANGMAN_HINT = ORV_ACTION_KEY_I,
    ORV_ACTION_HANGMAN_TRIED = ORV_ACTION_KEY_L,
    ORV_ACTION_HANGMAN_STOP = ORV_ACTION_KEY_X,
    ORV_ACTION_HANGMAN_GUESS = ORV_ACTION_KEY_CTRL_RETURN
};

/* The core handle, opaque to the host. */
typedef struct ApiInstance orv_handle;

/*
 * The callback table given to orv_create(). context is passed first to every
 * callback. Any slot may be NULL; a NULL slot switches its feature off, as
 * described beside it. An int result counts as success when it is not 0.
 */
typedef struct orv_host {
    void* context;

    /* Speak a text through the screen reader. Return not 0 to promise exactly
       one orv_speech_done(handle, token) once it has been spoken (from any
       thread, even from inside this call); return 0 when no report will
       come: the core then paces its speech by its own estimate. NULL: nothing
       is spoken through the host. */
    int (*speak)(void* context, const char* text, void* token);
    /* Silence what the screen reader is saying. Promised tokens stay valid. */
    void (*stop_speech)(void* context);
    /* The text of a spoken item that was not shown as the current line. */
    void (*show_caption)(void* context, const char* text);
    /* Show the host's settings window. NULL: the settings line does nothing. */
    void (*open_settings)(void* context);
    /* End the application. NULL: the core offers no way to quit. */
    void (*quit)(void* context);

    /* Open a WebSocket to url ("wss://host:port/path") as connection number
       `connection`. net_connect, net_send_text and net_close are needed
       together for online play. */
    void (*net_connect)(void* context, int connection, const char* url);
    /* Send one text frame on the current connection. */
    void (*net_send_text)(void* context, const char* text);
    /* Close the current connection. */
    void (*net_close)(void* context);

    /* Show a form of `count` fields and answer once with orv_form_done() and
       the same token. Field i: labels[i] its label, kinds[i] its kind (0 text,
       1 password, 2 check box, 3 choice), values[i] its text (for a choice
       its options joined by "\n"), numbers[i] its check state or selected
       option, and for a text or password field 1 when the player is to
       change it first (the focus goes there: a form asked again after the
       server or a check refused it), else 0. NULL: the core asks for no
       typed input. */
    void (*show_form)(void* context, const char* title, int count, const char* const* labels,
                      const int* kinds, const char* const* values, const int* numbers, void* token);
    /* Put a text on the clipboard. */
    void (*copy_text)(void* context, const char* text);
    /* Let the player save a text file under a suggested name; not 0 when
       saved. saved_name has room for `capacity` bytes: the host puts there
       the name the file really got (without its folder, NUL-terminated),
       which the core then tells the player; left empty, the suggested name
       is told. A host whose dialog must not hold the core's call (its loop
       goes on while the player chooses) returns ORV_SAVE_PENDING instead,
       lets the player choose once the call has returned, and answers with
       orv_file_saved; saved_name is not used then. */
    int (*save_text_file)(void* context, const char* suggested_name, const char* text, char* saved_name,
                          int capacity);
    /* Send one binary frame (voice chat) on the current connection; called
       from the voice-chat sender thread. NULL: the microphone never opens
       (hearing oneself still works). */
    void (*net_send_binary)(void* context, const void* data, int length);

    /* Read the entry `name` of the secure store: copy at most `capacity`
       bytes of its value into buffer (no NUL needed) and return the value's
       full length, or 0 or less when there is none. store_read and
       store_write are needed together. A store that must not hold a frame
       (a keyring that may ask to be unlocked) returns ORV_STORE_PENDING from
       either and answers later with orv_store_answered. */
    int (*store_read)(void* context, const char* name, char* buffer, int capacity);
    /* Write the entry `name`; an empty value erases it; not 0 on success. */
    int (*store_write)(void* context, const char* name, const char* value);

    /* The host's current line changed (a menu line, or a screen's title). */
    void (*show_line)(void* context, const char* text);

    /* Radio downloads, called on the radio player's threads. stream_start
       and stream_cancel are needed together. */
    void (*stream_start)(void* context, int id, const char* url);
    void (*stream_cancel)(void* context, int id);
    /* Show the host's window for choosing a radio stream. */
    void (*open_stream_window)(void* context);
    /* AAC decoding for the radio, on the radio player's thread. */
    int (*aac_create)(void* context, int id);
    int (*aac_feed)(void* context, int id, const void* data, int length);
    void (*aac_destroy)(void* context, int id);

    /* Open a local file (a manual page) with the system; not 0 on success. */
    int (*open_file)(void* context, const char* path);
    /* Haptic feedback of a kind the games define (1, 2 or 5). */
    void (*vibrate)(void* context, int haptic);
    /* Let the player save the spoken-history page; not 0 when saved. As
       save_text_file, it may return ORV_SAVE_PENDING and answer later with
       orv_file_saved. The core says that the history was saved; where it
       went is the host's to say, after that. */
    int (*save_history)(void* context, const char* file_name, const char* html);

    /* A radio download that orv_stream_data found full may go on: offer the
       piece it refused again. Called on the radio player's thread. NULL: the
       host cannot pause, and the core takes every piece. */
    void (*stream_resume)(void* context, int id);

    /* Like stream_start, for a station played for the online table: the
       host connects only to addresses that orv_public_address accepts,
       judging every connection it opens or reuses, redirects included, and
       goes through no proxy; when one is not accepted it stops and answers
       orv_stream_refused instead of orv_stream_end. NULL: stations played
       for the table are refused. */
    void (*stream_start_public)(void* context, int id, const char* url);
} orv_host;

/* The archery target of the display model. */
typedef struct orv_target {
    int shown;  /* 0 or 1 */
    int aiming; /* 0 or 1 */
    double x;
    double y;
    double maxX;
    double maxY;
    double ring;
    int rings;
    int round;
    int rounds;
    int arrowsLeft;
    int roundScore;
    int required;
    int total;
} orv_target;

/* ---- Life cycle ------------------------------------------------------- */

/* Before orv_create: claims the data folder for this process until it ends
   (a lock on the file "orvane.lock" there, which the system lets go however
   the process ends), so that two programs never write the same files.
   Returns "" when this process has it. When another program has it, or no
   lock can be taken there (the reason is said: a folder that cannot be made,
   a file system without locks), returns the sentence that says so, in the
   player's language (the one chosen in the folder's settings, else
   `language`) from app_dir's phrases: the host then tells it to the player
   and ends without creating a core, having touched nothing in the folder.
   A lock file that is not a regular file of this user's is replaced, never
   followed; a folder of that name is replaced when it is empty, and one
   that holds anything is left as it is and the start refused with that
   reason.
   Only the program that holds its folder removes the temporary files an
   interrupted save of one of its own files left there (any other file
   stays, whatever its name). Never NULL; the text stays valid until the
   next call. */
const char* orv_claim_data_folder(const char* app_dir, const char* data_dir, const char* language);
/* Build the core: read settings, storage and phrases from the folders, start
   the audio, and keep a copy of the callback table. NULL folders count as
   empty paths, a NULL language as "en", a NULL table as a table of NULL
   slots. Never returns NULL. */
orv_handle* orv_create(const char* app_dir, const char* data_dir, const char* language,
                       const orv_host* host);
/* The secure store's late answer to a store_read or store_write that
   returned ORV_STORE_PENDING, on the thread that calls orv_update, one per
   such call and in the order of the calls: for a read its value (NULL or ""
   for none), for a write whether it was kept (kept != 0). Until the read of
   the remembered session is answered, the core does not use one. */
#define ORV_STORE_PENDING (-2)
void orv_store_answered(orv_handle* h, const char* name, int kept, const char* value);
/* Show the first screen; a second call does nothing. */
void orv_start(orv_handle* h);
/* The host is ending the process. While connected to the game server the
   core says goodbye as a client must: {"t":"bye"} through net_send_text,
   then net_close. The radio stops: its download gets its stream_cancel
   and its decoder its aac_destroy before this returns. Returns once every
   file the core saves (settings, games, stations, account) is on disk;
   from then on every setter returns only once its file is written, so the
   process may end at once. Once it has returned the core makes no call to
   the host, from any thread, and none is still running inside the host: the
   host may free whatever its callbacks reach. The sound stops there: the
   audio devices and the microphone close, and no thread of the handle goes
   on using the processor (those left wait idle until orv_destroy).
   Functions called afterwards still do their work (a setter still saves)
   but call back no more, and open no audio device. Call it
   once, after the last frame and before the network thread ends (the host
   bounds how long the close may take); the handle stays valid. */
void orv_goodbye(orv_handle* h);
/* One key event: an action number (enum orv_action), pressed (down != 0)
   or released, and whether it is an automatic repetition. */
void orv_input(orv_handle* h, int action, int down, int repeat);
/* The same, for an event made `seconds_ago` seconds before this call (see
   Press time under KEYS above); ages outside 0..1 count as 0. */
void orv_input_late(orv_handle* h, int action, int down, int repeat, double seconds_ago);
/* One frame: `seconds` since the previous call. Afterwards the display
   model is up to date. A step that is negative or no number counts as 0, and
   one longer than an hour (infinity too) as an hour. */
void orv_update(orv_handle* h, double seconds);
/* Between frames, while the host holds them back (a sheet of its own is
   open): only the speech moves on, by `seconds`, so that what the host says
   meanwhile is spoken at once. No screen runs: a queued callback, and what
   waits behind it, waits for the next orv_update. Steps count as
   orv_update counts them. */
void orv_update_speech(orv_handle* h, double seconds);
/* Between frames, while the host holds them back: only the connection to
   the game server is kept alive, by `seconds` of its time, so that the
   server never drops a player who is filling in a form: the client's ping
   goes out when due and a ping of the server's is answered. Every other
   message of the server waits, in order, for the next orv_update, which
   also tells a lost connection or a silent server. Nothing happens unless
   connected. A host that holds the frames calls it as often as it would
   orv_update; steps count as orv_update counts them. Returns 1 when the
   connection has ended meanwhile (the end waits with the rest): the host
   is to run orv_update soon, so that the loss is told while the form is
   still open; else 0. */
int orv_update_connection(orv_handle* h, double seconds);

/* ---- Display model ------------------------------------------------------- */

/* Moves on only when the title, lines, selection, target or subtitles changed. */
uint64_t orv_display_revision(orv_handle* h);
const char* orv_display_title(orv_handle* h);
int orv_display_line_count(orv_handle* h);
const char* orv_display_line(orv_handle* h, int i);
/* The selected line, -1 for none. */
int orv_display_selected(orv_handle* h);
/* 1 while the top screen is a game on its way out (stopped, ended, left):
   it takes no more moves and says its last words, and the screen below
   comes once they are said; 0 otherwise. A host that moves the focus with
   the pages leaves it where it is meanwhile: the game is no page the
   player stays on. */
int orv_display_leaving(orv_handle* h);
/* The text of a page that stands for a state the player stays on (the
   connection lost, the game server out of reach), which changes only with
   that state and is said as it comes: a host that presents pages by a
   focus may read this one by this text as the player comes back to it
   (from a sheet), where nothing is said again. "" on every other page (a
   game's, whose text follows the play). */
const char* orv_display_status(orv_handle* h);
/* The last texts spoken (menu lines excepted), oldest first. */
int orv_display_subtitle_count(orv_handle* h);
const char* orv_display_subtitle(orv_handle* h, int i);
/* Zeroes *out, then fills it from the model; a NULL out is ignored. */
void orv_display_get_target(orv_handle* h, orv_target* out);
/* The host activated line i / moved the screen reader's focus onto line i. */
void orv_display_choose(orv_handle* h, int i);
void orv_display_focus(orv_handle* h, int i);
/* The host presents menu lines itself (menus then show their current line
   without speaking it). */
void orv_set_native_menus(orv_handle* h, int on);
/* The host is a terminal, which cannot send some of the keys the texts name
   (Ctrl+I is Tab there): texts name the terminal's keys instead, from the
   phrases "<key>_terminal" where a language file has them. */
void orv_set_terminal_keys(orv_handle* h, int on);

/* ---- Speech, phrases and texts ------------------------------------------ */

/* The host's report that the text it got with `token` has been spoken. Any
   thread. Unknown or repeated tokens are ignored. */
void orv_speech_done(orv_handle* h, void* token);
/* The phrase of a key in the player's language; an unknown key gives the key. */
const char* orv_phrase(orv_handle* h, const char* key);
/* The phrase filled with the numbers n and max (plural forms follow them). */
const char* orv_phrase_n(orv_handle* h, const char* key, int64_t n, int64_t max);
/* Speak a text at once, interrupting what is being said. */
void orv_say(orv_handle* h, const char* text);
/* orv_say with flags (0 is orv_say): ORV_SAY_QUEUED speaks the text after
   what is being said or waits to be, instead of interrupting it;
   ORV_SAY_PRIVATE marks a text that holds a private message, which the
   debug log then names only as private with its length. */
#define ORV_SAY_QUEUED 1
#define ORV_SAY_PRIVATE 2
void orv_say_with(orv_handle* h, const char* text, int flags);
/* Write one line to the core's debug log. */
void orv_log(orv_handle* h, const char* text);
/* The sound of reaching the end of a list (when the player wants it). */
void orv_edge_sound(orv_handle* h);
/* The title of the topmost screen that has one; "" when none has. */
const char* orv_title(orv_handle* h);
/* Present the top screen again, after the host changed something under it
   (a sheet of its own closed): a menu says its line again; a game in the
   game view that has nothing left to say says where the player stands (its
   name, whose turn it is). */
void orv_refresh(orv_handle* h);

/* ---- Forms ---------------------------------------------------------------- */

/* The host's one answer to show_form: ok != 0 for OK, with one text and one
   number per field in field order (texts are read for text and password
   fields, numbers for check boxes and choices). A NULL array counts as a
   cancel. Unknown or already answered tokens are ignored. */
void orv_form_done(orv_handle* h, void* token, int ok, const char* const* texts, const int* numbers);
/* For a host that asks a form's fields one at a time: checks the answer to
   field `field` of the form of `token` as it is given, texts[0..field] the
   answers so far (entries of check boxes and choices are not read). NULL
   when it is taken; else the reason to tell the player (valid until the
   next call), and *again the field to ask again: this one, or the earlier
   one it must match (a confirmation that differs from its password). */
const char* orv_form_check(orv_handle* h, void* token, int field, const char* const* texts, int* again);

/* ---- Saved files ------------------------------------------------------------ */

/* The host's late answer to a save_text_file or save_history that returned
   ORV_SAVE_PENDING, on the thread that calls orv_update, once, whenever the
   player is done (the frames may be held meanwhile; orv_update_connection
   keeps the connection). saved != 0 when the file was written; saved_name
   is the name it really got, without its folder (NULL or "" for the name
   suggested; not used for the history). The core asks for one save at a
   time: a save asked while another is pending is not saved, and the host
   is not called for it. An answer with no save pending is ignored. */
#define ORV_SAVE_PENDING (-2)
void orv_file_saved(orv_handle* h, int saved, const char* saved_name);

/* ---- Views ---------------------------------------------------------------- */

/* The host's side views: game 1, messages 2, voice 3, friends 4, history 5,
   leaderboard 0 (shortcut numbers). These two take no handle. */
int orv_view_count(void);
/* The shortcut number of view i; -1 for a bad index. */
int orv_view_number(int i);
/* The spoken name of view i. */
const char* orv_view_name(orv_handle* h, int i);
/* "" when view i may open now, else the reason to speak. */
const char* orv_view_refusal(orv_handle* h, int i);
/* The host switched to the view with this shortcut number. */
void orv_view_entered(orv_handle* h, int number);

/* The host opened a prompt of its own over what the core shows (the
   terminal's typed line, the window's station dialog), one the core does
   not draw and so cannot see. Until orv_host_prompt_closed(), a game on the
   screen stack is covered: what it queues is held, what the host says
   meanwhile (orv_say) is said, and once the prompt closes the game's held
   lines are said once, in the order queued; a game on top, in the game
   view, that held nothing and has nothing left to say says where the
   player stands (as orv_refresh does). The calls pair up and nest:
   a prompt opened over another is closed by its own call, and the game
   stays covered until the last one closes; closing when none is open
   changes nothing. */
void orv_host_prompt_opened(orv_handle* h);
void orv_host_prompt_closed(orv_handle* h);

/* ---- Voice panel ---------------------------------------------------------- */

/* The voice view's list: one line per person at the player's table (its
   players, then its spectators, bots left out), the player's own among them;
   or one status line when not signed in or not at a table. Each person's
   line is the person, ", ", the line's selected parameter and its value:
   another person's volume, or on the player's own line the microphone
   volume or hearing oneself. Every call below speaks its answer at once.
   `line` is an index of the panel; one that names nobody says the first
   line. */
int orv_voice_line_count(orv_handle* h);
const char* orv_voice_line(orv_handle* h, int i);
/* The previous (direction < 0) or next parameter of the line. */
void orv_voice_param(orv_handle* h, int line, int direction);
/* The line's selected parameter up or down by `delta` percent (volumes stay
   within 0..200); for hearing oneself, on for delta > 0 and off for < 0. */
void orv_voice_step(orv_handle* h, int line, int delta);
/* Mutes or unmutes that person; on the player's own line (or a line that
   names nobody, after saying the first line) opens or closes the
   microphone. A person's volume and mute are remembered across sessions. */
void orv_voice_mute(orv_handle* h, int line);
void orv_voice_unmute_all(orv_handle* h);
/* Says the line; on the own line with hearing oneself selected, switches
   hearing oneself first. */
void orv_voice_enter(orv_handle* h, int line);
/* The microphone key: opens or closes the microphone (only closes when
   nobody is at the table). */
void orv_voice_toggle_mic(orv_handle* h);
/* ---- Leaderboard view ---------------------------------------------------- */

/* Every line is a finished sentence in the player's language. A mode is
   "offline" for the scores stored on this computer, anything else for the
   game server's board; a period is "week" for the current week, anything
   else for all time. NULL texts count as "". */

/* The games with a leaderboard (5). These two take no handle; the ids are
   static texts that stay valid. */
int orv_leaderboard_game_count(void);
const char* orv_leaderboard_game_id(int i);
/* The spoken name of game i. */
const char* orv_leaderboard_game_name(orv_handle* h, int i);
const char* orv_leaderboard_period_name(orv_handle* h, const char* period);
const char* orv_leaderboard_mode_name(orv_handle* h, const char* mode);
/* Asks the game server for a board; its lines say "loading" until it comes
   (watch orv_messages_revision). */
void orv_leaderboard_request(orv_handle* h, const char* game, const char* period);
int orv_leaderboard_line_count(orv_handle* h, const char* mode, const char* game, const char* period);
const char* orv_leaderboard_line(orv_handle* h, int i);

/* ---- Messages view -------------------------------------------------------- */

/* Moves on whenever the data behind the messages, friends and leaderboard
   views changed: rebuild the open view then. 0 without online play. */
uint64_t orv_messages_revision(orv_handle* h);
/* The contacts: the casino chat (name ""), the table's chat ("#table")
   while at a table, the conversations, then the players present. */
int orv_contact_count(orv_handle* h);
const char* orv_contact_name(orv_handle* h, int i);
const char* orv_contact_label(orv_handle* h, int i);
/* Opens a conversation (its history is asked for). */
void orv_open_conversation(orv_handle* h, const char* name);
/* The lines of one contact's conversation; level 0 is a notice of the view
   (offline, loading, no messages), 1 a line the player wrote, 2 a line
   someone else wrote. A bad index has level 0. */
int orv_message_count(orv_handle* h, const char* name);
int orv_message_level(orv_handle* h, int i);
const char* orv_message_text(orv_handle* h, int i);
/* Sends text to the casino chat (to NULL or ""), the table's chat
   ("#table") or a player, unchanged; an empty text sends nothing. */
void orv_send_message(orv_handle* h, const char* to, const char* text);
/* 1 while signed in to the game server. */
int orv_online(orv_handle* h);

/* ---- Friends view ----------------------------------------------------------- */

/* Asks the server for the friends and all players (while signed in). */
void orv_friends_open(orv_handle* h);
/* Sections 0 friends, 1 friend requests, 2 players present, 3 all players;
   the count takes no handle. */
int orv_friends_section_count(void);
const char* orv_friends_section_name(orv_handle* h, int s);
/* The lines of section s; each names the player it is about ("" for a
   notice such as loading or not connected). */
int orv_friends_line_count(orv_handle* h, int s);
const char* orv_friends_line(orv_handle* h, int i);
const char* orv_friends_line_name(orv_handle* h, int i);
/* The actions on a player now: 0 message, 1 request, 2 accept, 3 refuse,
   4 cancel, 5 remove, 6 join, 7 invite. Kind -1 for a bad index. A name
   "" or NULL (a notice line), or no client, has none. */
int orv_friend_action_count(orv_handle* h, const char* name);
int orv_friend_action_kind(orv_handle* h, int i);
const char* orv_friend_action_label(orv_handle* h, int i);
/* The question to ask before a removal, which orv_friend_act does not ask. */
const char* orv_friend_remove_question(orv_handle* h, const char* name);
/* Carries out action i of the last orv_friend_action_count (call it for the
   same player right before). 1 when the host should show the game view (a
   join), else 0. A message asks for its text through show_form. */
int orv_friend_act(orv_handle* h, const char* name, int i);

/* ---- Spoken history ----------------------------------------------------- */

/* The spoken history as an HTML page. */
const char* orv_history_html(orv_handle* h);
/* How many entries were ever recorded; reload the page when it changes. */
int orv_history_count(orv_handle* h);

/* ---- Settings, languages and outputs ----------------------------------- */

/* Every setter that changes a setting hands the settings file to the
   core's writer at once and returns without waiting for the disk: the file
   is written in the background, and is surely on disk once orv_goodbye has
   returned (a process that ends without it may lose the last changes). The
   texts returned by orv_get_language and orv_get_output live in the shared
   single-text buffer. */

/* The interface language: a plain language code of two or three small
   letters ("fr"), or "" (or NULL) to follow the system language. Any other
   text ("en-US", "fr_FR", "CON") is refused and changes nothing. */
void orv_set_language(orv_handle* h, const char* code);
/* The language setting as stored; "" when it follows the system. */
const char* orv_get_language(orv_handle* h);
/* The installed languages, sorted by code. */
int orv_language_count(orv_handle* h);
const char* orv_language_code(orv_handle* h, int i);
/* The language's own name for itself ("Français"). */
const char* orv_language_name(orv_handle* h, int i);

/* Whether the host's window is the active one (true at start). */
void orv_set_window_active(orv_handle* h, int active);
/* Whether the host reports key releases as they happen (true at start; see
   KEYS above). With 0, archery draws the bow at a press of the shoot key and
   shoots at the next press, or when a hold of it ends (a release with the
   repeat flag), and Escape lets a drawn bow down. May change at
   any time, as the host learns what its keyboard does. */
void orv_set_key_releases(orv_handle* h, int reported);

/* Volumes in percent by id: 1 effects, 2 ambience, 3 music, 4 notifications,
   5 voice chat, 6 microphone, 7 radio stream, 8 dealer. Ids 5, 6 and 8 are
   kept within 0..200, the others within 0..100: a value outside is stored
   as its nearest end, the value orv_get_volume answers now and after the
   next start alike. Other ids store nothing; orv_get_volume answers 0 for
   them. */
void orv_set_volume(orv_handle* h, int id, int percent);
int orv_get_volume(orv_handle* h, int id);

/* Flags, each 0 or 1: the sound at the ends of lists, haptic feedback, 3-D
   sound for placed sounds, the question before quitting, and the host's own
   preference for a maximized window. */
void orv_set_border_sound(orv_handle* h, int on);
int orv_get_border_sound(orv_handle* h);
void orv_set_vibration(orv_handle* h, int on);
int orv_get_vibration(orv_handle* h);
void orv_set_binaural(orv_handle* h, int on);
int orv_get_binaural(orv_handle* h);
void orv_set_confirm_quit(orv_handle* h, int on);
int orv_get_confirm_quit(orv_handle* h);
void orv_set_maximize(orv_handle* h, int on);
int orv_get_maximize(orv_handle* h);
/* 1 when the 3-D sound renderer could be loaded. */
int orv_binaural_available(orv_handle* h);

/* The playback devices by name. */
int orv_output_count(orv_handle* h);
const char* orv_output_name(orv_handle* h, int i);
/* Every sound plays on the named device; "" or NULL: the system default. */
void orv_set_output(orv_handle* h, const char* name);
/* The chosen device's name; "" for the system default. */
const char* orv_get_output(orv_handle* h);
/* 1 when no sound device would open, so that sounds are mixed in silence and
   not heard (0 when the player chose silence). */
int orv_sound_unheard(orv_handle* h);

/* Every setting back to its default, except the first-start flag and the
   volumes and mutes of the people in voice chat. */
void orv_restore_defaults(orv_handle* h);
/* Write the settings with every game's options to a file at `path`, for
   another computer (the devices stay out); not 0 on success. A file already
   there is replaced (the host asks first); the file is readable by all
   unless it lies in the data folder or replaces one readable by its owner
   only. Only a regular file is replaced, or a missing one made (through a
   link, where it leads): a folder, a named pipe, a device or a socket is
   refused and left as it is, and so is one of the program's own data files
   (games.json, settings.json, ...). Both outcomes are logged with the
   file's name. */
int orv_settings_export(orv_handle* h, const char* path);
/* The sentence to say after an export that failed: why (not a file, one of
   the program's own files, or the system's reason); "" after one that
   worked. Valid until the next export. */
const char* orv_settings_export_refusal(orv_handle* h);
/* Read such a file: its settings and game options replace the current ones
   (the devices stay); not 0 on success. A file that cannot be read or is not
   an export changes nothing. Only a regular file of at most a megabyte is
   read, opened without waiting: a named pipe or a device never holds the
   call. */
int orv_settings_import(orv_handle* h, const char* path);
/* The sentence to say after an import that failed: why (not a settings
   file, not a file at all, too large, or the system's reason it could not
   be read); "" after one that worked. Valid until the next import. */
const char* orv_settings_import_refusal(orv_handle* h);

/* The player's privacy on the game server, items 0 messages, 1 invites,
   2 joins, 3 presence, 4 tables, each level 0 to 3. Known once the server
   sent them after signing in. */
int orv_privacy_known(orv_handle* h);
/* The level of an item; -1 while not known or for a bad item. */
int orv_get_privacy(orv_handle* h, int which);
/* Asks the server to change one item (level kept within 0..3); the value
   read back changes when the server answers. It takes effect only while
   signed in to a game server, once the values are known: before that it
   does nothing. */
void orv_set_privacy(orv_handle* h, int which, int value);

/* ---- Game server connection --------------------------------------------- */

/* The host's socket events for the connection numbered `connection` (the
   number given with net_connect). Any thread. Events of a connection that is
   no longer the current one are ignored, so a late event of a closed socket
   does nothing. */
/* The socket is open. */
void orv_net_opened(orv_handle* h, int connection);
/* One text frame arrived (UTF-8). */
void orv_net_received(orv_handle* h, int connection, const char* text);
/* One binary frame arrived (voice chat); handled on the calling thread. */
void orv_net_received_binary(orv_handle* h, int connection, const void* data, int length);
/* The socket closed or failed; `reason` says why (NULL counts as ""). After
   it the host sends nothing more on that connection. */
void orv_net_closed(orv_handle* h, int connection, const char* reason);

/* ---- Internet radio ------------------------------------------------------ */

/* The core plays radio only when the host gives both stream_start and
   stream_cancel; it decodes MP3 itself and AAC only when the host also gives
   aac_create and aac_feed. A station played for the online table is
   downloaded through stream_start_public instead of stream_start.

   Downloads: stream_start(context, id, url) is called on a radio player's
   thread and asks for an HTTP GET of url with the request header
   "Icy-MetaData: 1". The host answers for that id, from any thread, with
   orv_stream_response once, then any number of orv_stream_data, then
   orv_stream_end; orv_stream_end without a response means the request
   failed. Answers may come even before stream_start returns. Every download
   the host started gets exactly one stream_cancel (from the player's thread
   or the main thread), also after its end; the host then stops delivering,
   and answers that still come for the id are ignored, as are answers for ids
   the core does not know. The core waits 15 seconds for a response and 20
   seconds for each piece of the body.

   Back-pressure: the core keeps at most a few MiB of a body that the player
   has not read yet. When that much is waiting, orv_stream_data returns 0 and
   takes nothing: the host pauses the transfer, keeps that piece, and offers
   it again once the core calls stream_resume(context, id) from the player's
   thread, after the player read half of what was waiting. A host without
   stream_resume cannot be paused: then every piece is taken.

   AAC: aac_create(context, id) makes decoder `id` for an ADTS stream (not 0
   on success); aac_feed(context, id, data, length) decodes the next bytes on
   the calling thread and, before it returns, hands every decoded piece to
   orv_aac_output on that same thread; it returns 0 when decoding failed.
   aac_destroy frees a decoder that aac_create made (it may be NULL).
   Downloads and decoders share one sequence of ids, from 1, never reused. */

/* The response head of download `id`: the HTTP status, the Content-Type
   (NULL counts as ""), the "icy-name" header (NULL counts as "") and the
   "icy-metaint" header as a number (0 when absent; below 0 counts as 0). */
void orv_stream_response(orv_handle* h, int id, int status, const char* content_type, const char* icy_name,
                         int metaint);
/* The next body bytes of download `id`; NULL data or a length below 1 is
   ignored. Not 0 when the bytes were taken (or ignored); 0 when the
   download is full and nothing was taken: pause until stream_resume. */
int orv_stream_data(orv_handle* h, int id, const void* data, int length);
/* The body of download `id` is complete, or the request failed. */
void orv_stream_end(orv_handle* h, int id);
/* Download `id`, started with stream_start_public, stopped because an
   address it reached is not public; it ends as orv_stream_end ends it, and
   the player hears that the station cannot be played here. */
void orv_stream_refused(orv_handle* h, int id);
/* Whether the numeric address `address` of `length` bytes in network order
   (4: IPv4, 16: IPv6) is globally reachable: 0 for every range the IANA
   special-purpose address registries do not mark globally reachable
   (loopback, private, shared, link-local, unique-local, documentation,
   benchmarking, discard-only, segment routing and reserved among them),
   for multicast, for IPv6 forms that carry such an IPv4 address
   (IPv4-mapped, IPv4-compatible, NAT64, 6to4) or hide one (Teredo), and for
   any other length. Pure: any thread, no handle. */
int orv_public_address(const void* address, int length);
/* Decoded audio: `frames` frames of `channels` interleaved floats at `rate`.
   Only from inside aac_feed, on its thread; anything else is dropped. */
void orv_aac_output(orv_handle* h, int id, const float* pcm, int frames, int rate, int channels);

/* The remembered stations, newest first, for the host's stream window
   (open_stream_window): the player's own, then at most five that an online
   table played here (playing one of these makes it the player's own). The
   texts stay valid until the list changes: a play, a removal, or a station
   naming itself or a table's station starting during an orv_update(). */
int orv_stream_history_count(orv_handle* h);
const char* orv_stream_history_url(orv_handle* h, int i);
/* The name the station gave itself; "" when it has none yet. */
const char* orv_stream_history_name(orv_handle* h, int i);
/* Forget station i. */
void orv_stream_history_remove(orv_handle* h, int i);
/* 1 when the player may share a station with the online table: seated at a
   table while signed in, as its host or as an administrator; else 0. */
int orv_stream_can_share(orv_handle* h);
/* Play an address (http:// or https://) for the player alone (for_table 0);
   it is remembered first in the list once it plays. Not 0 when accepted; 0 without radio
   and for any other address. With for_table not 0 the address is shared
   with the table instead (see orv_stream_can_share): everyone there, the
   player too, hears it start once the game server passes it on; 0 when the
   player may not share, or for an address on a private or local network. The
   core says what becomes of the station. */
int orv_stream_play(orv_handle* h, const char* url, int for_table);

#ifdef __cplusplus
}
#endif

#endif /* ORV_H */
