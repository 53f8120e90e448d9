#pragma once
// A message's lists as the transport's reading thread read them ahead of
// the frame, or as the frame reads them now where they were not (or failed
// to be, so that the frame refuses and logs it as always). Cuts noted ahead
// are told here, in their order. When the handler is done with it, what its
// lists replaced goes back with the message, to be freed off the core thread.

#include <any>
#include <utility>

#include "net/message_reader.h"

namespace orv::net {

// `Read` holds the lists and their `cuts`.
template <typename Read>
class ReadAhead {
 public:
  // `readNow(Read&)` reads the message in the frame, logging cuts as it goes.
  template <typename ReadNow>
  ReadAhead(std::any* prepared, ReadNow&& readNow) : ahead_(prepared ? std::any_cast<Read>(prepared) : nullptr) {
    if (ahead_) {
      read_ = std::move(*ahead_);
      tellCuts(read_.cuts);
    } else {
      std::forward<ReadNow>(readNow)(read_);
    }
  }
  ~ReadAhead() {
    if (ahead_) *ahead_ = std::move(read_);
  }
  ReadAhead(ReadAhead const&) = delete;
  ReadAhead& operator=(ReadAhead const&) = delete;

  Read* operator->() { return &read_; }

 private:
  Read* ahead_;
  Read read_;
};

}  // namespace orv::net
