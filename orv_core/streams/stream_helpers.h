#pragma once
// The text handling of internet radio: character-set repair of station names
// and titles, the title of an ICY metadata block, playlists, which addresses
// may be played, and the parts of an address. Pure functions of byte strings
// (UTF-8 where text is meant); any thread.

#include <string>

namespace orv::stream {

// Valid UTF-8 unchanged; anything else (a sequence cut short, overlong, a
// surrogate, past U+10FFFF or no sequence at all) read as Windows-1252 as a
// whole, so that what comes out is always valid UTF-8.
std::string toUtf8(std::string const& text);

// The title of one ICY metadata block ("StreamTitle='...';"), trimmed; ""
// when it has none.
std::string icyTitle(std::string const& metadata);

// Whether a response is a playlist (M3U, M3U8, PLS) rather than audio, by its
// content type or else by the address's extension.
bool looksLikePlaylist(std::string const& url, std::string const& contentType);

// The first entry of an M3U, M3U8 or PLS body, made absolute against `base`
// (the playlist's address); "" when there is none. When `hls` is given it is
// set to whether the body is an HTTP Live Streaming playlist.
std::string firstEntry(std::string const& body, std::string const& base, bool* hls);

// Whether the address may be played: http:// or https://, in any case, after
// leading and trailing white space.
bool allowedScheme(std::string const& url);

// Whether an address the player gives can be played at all: an allowed
// scheme, a host, no control character anywhere (a line break at its end
// reached whatever it was shown or handed to) and, spaces around it left
// aside, no white space inside. No address holds any of them.
bool playableAddress(std::string const& url);

// The host of an address as written (no port, path or query); the address
// itself when it has no "://".
std::string hostOf(std::string const& url);

// The address as the debug log may show it: without user information and
// without query or fragment, which may carry passwords and tokens.
std::string forLog(std::string const& url);

}  // namespace orv::stream
