/*
 * Converts between UTF-8 and code points, and splits accented Latin letters into a base and an
 * accent. One table serves both directions: normalise searches it by base and accent to compose a
 * letter, while foldLetter and accentOf reach it by code point through an index built at compile
 * time. foldLetter, accentOf and fold also accept capitals, so their input need not have gone
 * through normalise.
 */
#include "games/hangman/letters.h"

namespace orv::hangman {

namespace {

constexpr char32_t kGrave = 0x300, kAcute = 0x301, kCircumflex = 0x302, kTilde = 0x303, kDiaeresis = 0x308,
                   kRing = 0x30A, kCedilla = 0x327;

// Slot (code point - 0xE0) -> index into foldTable + 1; 0 marks no letter.
constexpr std::array<std::uint8_t, 32> makeIndex() {
  std::array<std::uint8_t, 32> index{};
  // Counting from 1 keeps 0 free for the skipped slots. For example, 0xE7 is the seventh letter,
  // so slot 7 holds 7 and leads to foldTable[6].
  std::uint8_t next = 1;
  for (std::uint32_t slot = 0; slot < 32; ++slot) {
    std::uint32_t const c = 0xE0 + slot;
    // The code points skipped here must be exactly those absent from foldTable; a mismatch would
    // shift the later indexes onto wrong entries.
    if (c == 0xE6 || c == 0xF0 || c == 0xF7 || c == 0xF8 || c == 0xFE) continue;
    index[slot] = next++;
  }
  return index;
}

constexpr std::array<std::uint8_t, 32> kIndex = makeIndex();

FoldEntry const* entryOf(char32_t lower) {
  // The range test has to come first, because a smaller value would wrap around in the unsigned
  // subtraction below.
  if (lower < 0xE0 || lower > 0xFF) return nullptr;
  std::uint8_t const i = kIndex[lower - 0xE0];
  return i ? &foldTable[i - 1] : nullptr;
}

// Capitals that lower-case by setting bit 5: A to Z and U+00C0..U+00DE but ×.
bool simpleCapital(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

bool trimmed(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || c == 0xA0; }

}  // namespace

std::array<FoldEntry, 27> const foldTable{{
    {0xE0, U'a', kGrave},      {0xE1, U'a', kAcute}, {0xE2, U'a', kCircumflex}, {0xE3, U'a', kTilde},
    {0xE4, U'a', kDiaeresis},  {0xE5, U'a', kRing},  {0xE7, U'c', kCedilla},    {0xE8, U'e', kGrave},
    {0xE9, U'e', kAcute},      {0xEA, U'e', kCircumflex}, {0xEB, U'e', kDiaeresis}, {0xEC, U'i', kGrave},
    {0xED, U'i', kAcute},      {0xEE, U'i', kCircumflex}, {0xEF, U'i', kDiaeresis}, {0xF1, U'n', kTilde},
    {0xF2, U'o', kGrave},      {0xF3, U'o', kAcute}, {0xF4, U'o', kCircumflex}, {0xF5, U'o', kTilde},
    {0xF6, U'o', kDiaeresis},  {0xF9, U'u', kGrave}, {0xFA, U'u', kAcute},      {0xFB, U'u', kCircumflex},
    {0xFC, U'u', kDiaeresis},  {0xFD, U'y', kAcute}, {0xFF, U'y', kDiaeresis},
}};

std::u32string decode(std::string const& text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto const b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    if (b >= 0xC0 && b <= 0xDF) {
      length = 2;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF7) {
      length = 4;
      value = b & 0x07;
    } else {
      ++i;  // a continuation byte or 0xF8..0xFF cannot begin a character
      continue;
    }
    // i is below the size here, so the subtraction cannot wrap.
    if (text.size() - i < length) break;
    // Each further byte adds six bits: for C3 A9, value starts at 3 and becomes 3 * 64 + 0x29 =
    // 0xE9, which is é.
    for (std::size_t k = 1; k < length; ++k) value = value * 64 + (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(value);
    i += length;
  }
  return out;
}

std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // The reverse of decode: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string encode(std::u32string const& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char32_t c : s) out += encode(c);
  return out;
}

std::u32string normalise(std::string const& text) {
  std::u32string const in = decode(text);
  std::u32string out;
  out.reserve(in.size());
  for (char32_t c : in) {
    if (c < 0x300 || c > 0x36F) {
      // Œ and Ÿ lie outside the ranges where setting bit 5 lowers a letter, hence their own cases.
      // Lowering comes before composing because foldTable holds lower-case bases: E followed by
      // U+0301 is stored as e, then turns into é.
      if (simpleCapital(c))
        c |= 0x20;
      else if (c == 0x152)
        c = 0x153;
      else if (c == 0x178)
        c = 0xFF;
      out.push_back(c);
      continue;
    }
    // A combining mark composes onto the letter before it, or is dropped.
    if (out.empty()) {
      // With no character before it, a mark is kept as a character of its own.
      out.push_back(c);
      continue;
    }
    // The entries have plain letters as bases, so a second mark after an already composed letter
    // finds no match and is dropped.
    for (auto const& e : foldTable) {
      if (e.base == out.back() && e.accent == c) {
        out.back() = e.letter;
        break;
      }
    }
  }
  // Only the ends are trimmed; blanks between words stay. Text made of blanks alone brings end
  // down to 0 and gives an empty string.
  std::size_t end = out.size();
  while (end > 0 && trimmed(out[end - 1])) --end;
  std::size_t start = 0;
  while (start < end && trimmed(out[start])) ++start;
  return out.substr(start, end - start);
}

char32_t foldLetter(char32_t c) {
  if (simpleCapital(c)) c |= 0x20;
  // Ÿ is neither a simple capital nor inside the indexed range, so it is answered directly.
  if (c == 0x178) return U'y';
  if (c >= U'a' && c <= U'z') return c;
  if (auto const* e = entryOf(c)) return e->base;
  return 0;
}

char32_t accentOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') return 0;
  if (simpleCapital(c)) c |= 0x20;
  if (c == 0x178) return kDiaeresis;
  if (auto const* e = entryOf(c)) return e->accent;
  return 0;
}

std::u32string fold(std::u32string const& s) {
  // A non-letter becomes 0 in its own place, so positions still match the source: "à b" gives a,
  // 0, b.
  std::u32string out(s.size(), 0);
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = foldLetter(s[i]);
  return out;
}

}  // namespace orv::hangman
