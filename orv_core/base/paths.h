#pragma once
// Where the core's files are: the read-only resource folder, the writable
// data folder, the system language, and sound names resolved to files.
// configure() runs once before any other thread exists; sound() may be
// called from any thread.

#include <filesystem>
#include <string>

namespace orv::paths {

void configure(std::filesystem::path const& appDir, std::filesystem::path const& dataDir,
               std::string const& systemLanguage);

std::filesystem::path appDir();
// Creates the folder (and its parents) on every call, ignoring failures; the
// folder itself is made readable by its owner only (0700), and configure()
// tightens one that exists to that, and the files in it to their owner.
std::filesystem::path dataDir();
std::filesystem::path langDir();
std::filesystem::path soundsDir();
std::filesystem::path wordsDir();
std::string systemLanguage();

// "Menus/select" -> the first of .ogg, .flac, .wav that exists below the
// sounds folder, else the name without extension. Answers are cached until
// the next configure().
std::filesystem::path sound(std::string const& name);

}  // namespace orv::paths
