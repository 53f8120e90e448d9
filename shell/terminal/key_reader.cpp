#include "key_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace orv::shell {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this without its final byte is noise, not a key.
constexpr std::size_t kMaxSequence = 64;
// Bracketed paste: what the terminal puts around pasted text.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// More pasted text than this is dropped: nothing typed is that long.
constexpr std::size_t kMaxPaste = 1 << 20;

struct Parsed {
  std::size_t used = 0;  // 0: incomplete, wait for more bytes
  std::optional<TermEvent> event;
  // Dropped noise that the next bytes may continue: 1 with parameter bytes,
  // 2 with intermediate bytes only; 0 when it has ended.
  std::uint8_t noiseGoesOn = 0;
};

constexpr Parsed kWait{};

TermEvent keyEvent(Key key, char32_t code = 0, unsigned mods = 0, KeyKind kind = KeyKind::Press,
                   bool text = false) {
  TermEvent e;
  e.key = KeyEvent{key, code, 0, mods, kind, text};
  return e;
}

TermEvent charEvent(char32_t c, unsigned mods, bool text) {
  if (c >= 'A' && c <= 'Z') {
    c += 'a' - 'A';
    mods |= mod::Shift;
  }
  return keyEvent(Key::Char, c, mods, KeyKind::Press, text);
}

// ---- Plain bytes ---------------------------------------------------------

Parsed parsePlain(std::string_view s, bool final, bool lineFeedIsCtrlJ) {
  auto const b = static_cast<unsigned char>(s[0]);
  auto plain = [](Key key, char32_t code = 0, unsigned mods = 0) {
    return Parsed{1, keyEvent(key, code, mods, KeyKind::Press, true)};
  };
  // In raw mode Enter sends CR and Ctrl+J LF; lines piped in end in LF.
  if (b == '\r' || (b == '\n' && !lineFeedIsCtrlJ)) return plain(Key::Enter);
  if (b == '\t') return plain(Key::Tab);
  if (b == 0x7f || b == 0x08) return plain(Key::Backspace);
  if (b == 0) return plain(Key::Char, U' ', mod::Ctrl);
  if (b < 0x1b) return plain(Key::Char, U'a' + b - 1, mod::Ctrl);
  if (b < 0x20) return plain(Key::Char, U"\\]^_"[b - 0x1c], mod::Ctrl);
  if (b < 0x80) return {1, charEvent(b, 0, true)};

  // UTF-8; a byte that is not part of it is taken as Latin-1, the other
  // encoding a terminal may still send, so that it types what it shows
  // (its control characters are dropped).
  Parsed const latin1 = b >= 0xa0 ? Parsed{1, charEvent(b, 0, true)} : Parsed{1, std::nullopt};
  std::size_t len = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
  if (len == 0) return latin1;
  char32_t cp = b & (0xff >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) {
    if (i == s.size()) return final ? latin1 : kWait;
    auto const c = static_cast<unsigned char>(s[i]);
    if ((c & 0xc0) != 0x80) return latin1;
    cp = (cp << 6) | (c & 0x3f);
  }
  // Overlong forms and surrogates are no characters.
  bool const valid = (len != 3 || cp >= 0x800) && (len != 4 || (cp >= 0x10000 && cp <= 0x10ffff)) &&
                     (cp < 0xd800 || cp > 0xdfff);
  return valid ? Parsed{len, charEvent(cp, 0, true)} : latin1;
}

// ---- Escape sequences ----------------------------------------------------

// Up to three ';'-separated fields of up to three ':'-separated numbers; -1
// where a number is missing.
using Fields = std::array<std::array<long, 3>, 3>;

Fields splitFields(std::string_view params) {
  Fields f;
  for (auto& field : f) field.fill(-1);
  std::size_t field = 0, sub = 0;
  for (char c : params) {
    if (c == ';') {
      ++field, sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9' && field < 3 && sub < 3) {
      long& v = f[field][sub];
      if (v < 0) v = 0;
      if (v < 10'000'000) v = v * 10 + (c - '0');
    }
  }
  return f;
}

unsigned modsOf(long field) { return field >= 1 ? static_cast<unsigned>(field - 1) & 63u : 0u; }

KeyKind kindOf(long field) { return field == 2 ? KeyKind::Repeat : field == 3 ? KeyKind::Release : KeyKind::Press; }

// The final letter of CSI 1;mods X and SS3 X.
std::optional<Key> letterKey(char final, char32_t& code) {
  switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': code = static_cast<char32_t>(final - 'P' + 1); return Key::Function;
    default: return std::nullopt;
  }
}

// CSI number ~
std::optional<TermEvent> tildeKey(long number, unsigned mods, KeyKind kind) {
  Key key;
  char32_t code = 0;
  switch (number) {
    case 1:
    case 7: key = Key::Home; break;
    case 2: key = Key::Insert; break;
    case 3: key = Key::Delete; break;
    case 4:
    case 8: key = Key::End; break;
    case 5: key = Key::PageUp; break;
    case 6: key = Key::PageDown; break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: key = Key::Function, code = static_cast<char32_t>(number - 10); break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: key = Key::Function, code = static_cast<char32_t>(number - 11); break;
    case 23:
    case 24: key = Key::Function, code = static_cast<char32_t>(number - 12); break;
    default: return std::nullopt;
  }
  return keyEvent(key, code, mods, kind);
}

// CSI code:shifted:base ; mods:kind u (the kitty protocol).
std::optional<TermEvent> codeKey(long code, long base, unsigned mods, KeyKind kind) {
  auto make = [&](Key key, char32_t c = 0) -> std::optional<TermEvent> { return keyEvent(key, c, mods, kind); };
  switch (code) {
    case 27: return make(Key::Escape);
    case 13:
    case 57414: return make(Key::Enter);
    case 9: return make(Key::Tab);
    case 8:
    case 127: return make(Key::Backspace);
    case 57417: return make(Key::Left);
    case 57418: return make(Key::Right);
    case 57419: return make(Key::Up);
    case 57420: return make(Key::Down);
    case 57421: return make(Key::PageUp);
    case 57422: return make(Key::PageDown);
    case 57423: return make(Key::Home);
    case 57424: return make(Key::End);
    case 57425: return make(Key::Insert);
    case 57426: return make(Key::Delete);
    case 57441: return make(Key::LeftShift);
    case 57447: return make(Key::RightShift);
    case 57442: return make(Key::LeftControl);
    case 57448: return make(Key::RightControl);
    default: break;
  }
  if (code >= 57399 && code <= 57408) return make(Key::Char, static_cast<char32_t>(U'0' + (code - 57399)));
  if (code >= 57376 && code <= 57398) return make(Key::Function, static_cast<char32_t>(13 + (code - 57376)));
  if ((code >= 57443 && code <= 57446) || (code >= 57449 && code <= 57454)) return make(Key::OtherModifier);
  if (code < 32 || (code >= 0xd800 && code <= 0xdfff) || (code >= 57344 && code <= 63743) || code > 0x10ffff)
    return std::nullopt;
  TermEvent e = charEvent(static_cast<char32_t>(code), mods, false);
  e.key.kind = kind;
  if (base > 0 && base <= 0x10ffff) e.key.base = static_cast<char32_t>(base);
  return e;
}

std::optional<TermEvent> interpretCsi(std::string_view params, std::string_view intermediates, char final) {
  if (!intermediates.empty()) return std::nullopt;
  if (!params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '=' || params[0] == '>')) {
    // Of the terminal's reports only the kitty flags matter (CSI ? flags u).
    if (params[0] != '?' || final != 'u') return std::nullopt;
    TermEvent e;
    e.type = TermEvent::Type::KeyboardFlags;
    long const flags = splitFields(params.substr(1))[0][0];
    e.flags = flags > 0 ? static_cast<unsigned>(flags) : 0u;
    return e;
  }
  if (params.empty() && (final == 'I' || final == 'O')) {
    TermEvent e;
    e.type = final == 'I' ? TermEvent::Type::FocusIn : TermEvent::Type::FocusOut;
    return e;
  }
  Fields const f = splitFields(params);
  unsigned const mods = modsOf(f[1][0]);
  KeyKind const kind = kindOf(f[1][1]);
  if (final == 'u') return codeKey(f[0][0], f[0][2], mods, kind);
  if (final == '~') return tildeKey(f[0][0], mods, kind);
  if (final == 'Z') return keyEvent(Key::Tab, 0, mods | mod::Shift, kind);
  char32_t code = 0;
  if (auto key = letterKey(final, code)) return keyEvent(*key, code, mods, kind);
  return std::nullopt;
}

// The parameter and intermediate bytes of a control sequence.
bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3f; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2f; }

// s starts with ESC [
Parsed parseCsi(std::string_view s, bool final) {
  if (s.size() > 2 && s[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    if (s.size() < 4) return final ? Parsed{s.size(), std::nullopt} : kWait;
    if (s[3] >= 'A' && s[3] <= 'E') return {4, keyEvent(Key::Function, static_cast<char32_t>(s[3] - 'A' + 1))};
    return {4, std::nullopt};
  }
  std::size_t i = 2;
  while (i < s.size() && isParameterByte(s[i])) ++i;
  std::size_t const paramsEnd = i;
  while (i < s.size() && isIntermediateByte(s[i])) ++i;
  // Parameter and intermediate bytes beyond any key's length are noise, all
  // of them, wherever the reads that bring them happen to be cut.
  if (i > kMaxSequence) {
    std::uint8_t const goesOn = i < s.size() || final ? 0 : i == paramsEnd ? 1 : 2;
    return {i, std::nullopt, goesOn};
  }
  if (i == s.size()) {
    if (final && s.size() == 2) return {2, charEvent(U'[', mod::Alt, true)};
    return final ? Parsed{s.size(), std::nullopt} : kWait;
  }
  char const last = s[i];
  if (last < 0x40 || last > 0x7e) return {i, std::nullopt};  // broken off: drop it, keep the byte
  return {i + 1, interpretCsi(s.substr(2, paramsEnd - 2), s.substr(paramsEnd, i - paramsEnd), last)};
}

// s starts with ESC O
Parsed parseSs3(std::string_view s, bool final) {
  std::size_t i = 2;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < kMaxSequence) ++i;
  if (i == s.size()) {
    if (final && s.size() == 2) return {2, charEvent(U'O', mod::Alt, true)};
    return final ? Parsed{s.size(), std::nullopt} : kWait;
  }
  unsigned const mods = i > 2 ? modsOf(splitFields(s.substr(2, i - 2))[0][0]) : 0u;
  char const last = s[i];
  char32_t code = 0;
  if (auto key = letterKey(last, code)) return {i + 1, keyEvent(*key, code, mods)};
  if (last == 'M') return {i + 1, keyEvent(Key::Enter, 0, mods)};
  if (last >= 'p' && last <= 'y') return {i + 1, keyEvent(Key::Char, static_cast<char32_t>(U'0' + (last - 'p')), mods)};
  return {i + 1, std::nullopt};
}

// s starts with ESC
Parsed parseEscape(std::string_view s, bool final, bool lineFeedIsCtrlJ) {
  if (s.size() == 1) return final ? Parsed{1, keyEvent(Key::Escape, 0, 0, KeyKind::Press, true)} : kWait;
  if (s[1] == '[') return parseCsi(s, final);
  if (s[1] == 'O') return parseSs3(s, final);
  Parsed inner;
  if (s[1] == kEsc) {
    // ESC ESC is Escape twice (a held Escape, read late), unless a sequence
    // follows that Alt was put in front of. Alt+Escape is no key here.
    if (s.size() == 2 && !final) return kWait;
    bool const sequence = s.size() > 2 && (s[2] == '[' || s[2] == 'O');
    if (!sequence) return {1, keyEvent(Key::Escape, 0, 0, KeyKind::Press, true)};
    inner = parseEscape(s.substr(1), final, lineFeedIsCtrlJ);
  } else if (s[1] == '\x08') {
    // Backspace sends DEL and Alt+Backspace ESC DEL; ESC BS is Alt+Ctrl+H.
    inner = Parsed{1, keyEvent(Key::Char, U'h', mod::Ctrl, KeyKind::Press, true)};
  } else {
    inner = parsePlain(s.substr(1), final, lineFeedIsCtrlJ);
  }
  if (inner.used == 0) return kWait;
  if (inner.event && inner.event->type == TermEvent::Type::Key) inner.event->key.mods |= mod::Alt;
  ++inner.used;
  return inner;
}

Parsed parseOne(std::string_view s, bool final, bool lineFeedIsCtrlJ) {
  return s[0] == kEsc ? parseEscape(s, final, lineFeedIsCtrlJ) : parsePlain(s, final, lineFeedIsCtrlJ);
}

}  // namespace

std::vector<TermEvent> KeyReader::feed(std::string_view bytes) {
  buffer_.append(bytes);
  return parse(false);
}

std::vector<TermEvent> KeyReader::expire() { return parse(true); }

void KeyReader::addPasted(std::string_view bytes) {
  pasted_.append(bytes.substr(0, kMaxPaste - std::min(kMaxPaste, pasted_.size())));
}

std::vector<TermEvent> KeyReader::parse(bool final) {
  std::vector<TermEvent> events;
  std::string_view rest = buffer_;
  // The rest of noise dropped at the end of the last read.
  if (skippingNoise_ == 1) {
    while (!rest.empty() && isParameterByte(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) skippingNoise_ = 2;
  }
  if (skippingNoise_ == 2) {
    while (!rest.empty() && isIntermediateByte(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) skippingNoise_ = 0;
  }
  if (final) skippingNoise_ = 0;
  auto endPaste = [&] {
    TermEvent e;
    e.type = TermEvent::Type::Paste;
    e.text = std::exchange(pasted_, {});
    events.push_back(std::move(e));
    pasting_ = false;
  };
  while (!rest.empty() || (final && pasting_)) {
    if (pasting_) {
      std::size_t const end = rest.find(kPasteEnd);
      if (end != std::string_view::npos) {
        addPasted(rest.substr(0, end));
        rest.remove_prefix(end + kPasteEnd.size());
        endPaste();
        continue;
      }
      if (final) {  // the end never came: what did is the paste
        addPasted(rest);
        rest = {};
        endPaste();
        break;
      }
      // Keep what may be the start of the end mark for the next bytes.
      std::size_t const keep = std::min(rest.size(), kPasteEnd.size() - 1);
      addPasted(rest.substr(0, rest.size() - keep));
      rest.remove_prefix(rest.size() - keep);
      break;
    }
    if (rest.starts_with(kPasteStart)) {
      pasting_ = true;
      rest.remove_prefix(kPasteStart.size());
      continue;
    }
    Parsed p = parseOne(rest, final, lineFeedIsCtrlJ_);
    if (p.used == 0) break;
    if (p.event) events.push_back(*p.event);
    rest.remove_prefix(p.used);
    if (rest.empty()) skippingNoise_ = p.noiseGoesOn;
  }
  buffer_.erase(0, buffer_.size() - rest.size());
  return events;
}

}  // namespace orv::shell
