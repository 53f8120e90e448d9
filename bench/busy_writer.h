#pragma once
// Keeps the data files' writer busy while a benchmark times frames: a thread
// hands over a 64 KB file of its own in the data folder every 5 ms, so that
// most frames that save find the writer in the middle of a write and fsync.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/data_file_writer.h"

namespace orv::bench {

class BusyWriter {
 public:
  explicit BusyWriter(std::filesystem::path const& folder)
      : file_(folder / "busy.json"), thread_([this] { run(); }) {}
  ~BusyWriter() {
    stop_.store(true);
    thread_.join();
    flushDataFiles();
  }
  BusyWriter(BusyWriter const&) = delete;
  BusyWriter& operator=(BusyWriter const&) = delete;

 private:
  void run() {
    nlohmann::json value = nlohmann::json::array();
    for (int i = 0; i < 1024; ++i) value.push_back(std::string(56, static_cast<char>('a' + i % 26)));
    while (!stop_.load()) {
      saveDataFileLater(file_, value);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::filesystem::path const file_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orv::bench
