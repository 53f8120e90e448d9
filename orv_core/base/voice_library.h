#pragma once
// Recorded voice lines (the dealer, for one). Each voice has a folder
// Sounds/Voices/<voice>/ with a "catalog.json" that names its lines and, per
// language, how many takes (alternative recordings) each line has. A line,
// language or format that is no plain file name (empty, ".", "..", or with a
// slash, backslash or NUL) is left out (the format falls back to "ogg"), so
// that no take lies outside the voice's folder. Catalogues
// are read on a voice's first request from a resource folder and kept for
// the rest of the run;
// nothing of a loaded voice changes again, so the references handed out stay
// valid until the program ends. Safe to call from any thread.

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv::voices {

class Library {
 public:
  using Takes = std::vector<std::filesystem::path>;
  // (number, the takes of the line prefix + number), ascending by number.
  using Series = std::vector<std::pair<int, Takes const*>>;

  static Library& shared();

  // The take files of one line, take 1 first; empty when the voice has no
  // such line. A language the voice does not know falls back to English.
  Takes const& takes(std::string const& voice, std::string const& language,
                     std::string const& line);
  // The lines named prefix + decimal digits, ascending by number.
  Series const& numbered(std::string const& voice, std::string const& language,
                         std::string const& prefix);

 private:
  struct Language {
    std::unordered_map<std::string, Takes> lines;
    std::unordered_map<std::string, Series> series;  // filled by numbered()
  };
  struct Voice {
    bool tried = false;
    std::unordered_map<std::string, Language> languages;
  };

  Library() = default;
  // Reads the voice's catalogue on its first request. Mutex held.
  Voice& load(std::string const& voice);
  // The entry of language, else of English; null when neither exists. Mutex held.
  Language* entry(std::string const& voice, std::string const& language);

  std::mutex mutex_;
  std::unordered_map<std::string, Voice> voices_;  // by the voice's folder
};

}  // namespace orv::voices
