#include "page_title.h"

namespace orv::desktop {

std::string PageTitle::titleOf(std::string const& page) {
  return page.empty() || page == "Orvane" ? std::string("Orvane") : "Orvane - " + page;
}

void PageTitle::setReader(bool on) {
  reader_ = on;
  if (!on) {
    awaiting_ = false;
    acted_ = false;
    left_.clear();
  }
}

bool PageTitle::follow(std::string const& page, bool leaving) {
  if (leaving) return false;
  page_ = page;
  return retitle();
}

bool PageTitle::retitle() {
  // While the reader may still read it, the title names the page the window
  // came back to or none: never one the program or a focus names as well.
  bool const unnamed = reader_ && awaiting_ && !titleNamesPage();
  std::string title = titleOf(unnamed ? std::string() : page_);
  if (title == title_) return false;
  title_ = std::move(title);
  return true;
}

bool PageTitle::setWindowActive(bool active) {
  if (active == active_) return false;
  active_ = active;
  if (!active) {
    // The sheet has the keyboard; what the reader reads then is the sheet.
    awaiting_ = false;
    acted_ = false;
    left_.clear();
    namedAway_.clear();
    return retitle();
  }
  // Come back from another window: the reading begins now.
  if (!awaiting_) sheetClosed();
  // A page the program named meanwhile is a page come since: named already.
  if (awaiting_ && !namedAway_.empty() && namedAway_ == page_) cameBackTo_.clear();
  namedAway_.clear();
  return retitle();
}

void PageTitle::sheetClosed() {
  if (!reader_) return;
  awaiting_ = true;
  acted_ = false;
  cameBackTo_ = page_;
}

void PageTitle::programNamed(std::string const& page) {
  if (reader_ && !active_ && !page.empty()) namedAway_ = page;
}

void PageTitle::readerReads(std::string const& page) {
  if (reader_ && !page.empty()) left_ = page;
}

bool PageTitle::playerActed() {
  if (page_ != cameBackTo_) awaiting_ = false;
  acted_ = true;
  left_.clear();
  return retitle();
}

bool PageTitle::readerAsked() {
  if (!reader_ || !awaiting_) return false;
  awaiting_ = false;
  acted_ = true;
  return retitle();
}

bool PageTitle::leftToReader(std::string const& line) {
  if (!reader_) return false;
  // The page the title names for the reader: its name is the title's as
  // long as it does, however often the core says it.
  if (titleNamesPage() && !page_.empty() && line == page_) return true;
  if (left_.empty() || line != left_) return false;
  left_.clear();
  return true;
}

}  // namespace orv::desktop
