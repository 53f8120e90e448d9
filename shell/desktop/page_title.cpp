#include "page_title.h"

namespace orv::desktop {

std::string PageTitle::titleOf(std::string const& page) {
  return page.empty() || page == "Orvane" ? std::string("Orvane") : "Orvane - " + page;
}

void PageTitle::setReader(bool on) {
  reader_ = on;
  if (!on) {
    reading_ = 0;
    held_ = 0;
    acted_ = false;
    left_.clear();
    titleNames_ = false;
  }
}

bool PageTitle::follow(std::string const& page, bool leaving) {
  if (leaving) return false;
  if (page != page_) {
    page_ = page;
    // Come before the reader read the title: the title it reads names it.
    if (readerReading() && !page_.empty()) left_ = page_;
    // Come after, in the window: named by the program or by its focus.
    if (active_ && !readerReading()) titleNames_ = false;
  }
  // A page that names itself while the reader may still read the title:
  // the title it reads late names none, neither this page nor one left.
  bool const unnamed = reader_ && held_ > 0 && !titleNamesPage();
  std::string title = titleOf(unnamed ? std::string() : page_);
  if (title == title_) return false;
  title_ = std::move(title);
  return true;
}

void PageTitle::setWindowActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active) {
    // The sheet has the keyboard; what the reader reads then is the sheet.
    reading_ = 0;
    held_ = 0;
    acted_ = false;
    left_.clear();
    titleNames_ = reader_;
    return;
  }
  // Come back from a sheet, the reading began as it closed.
  if (reading_ == 0) sheetClosed();
}

void PageTitle::sheetClosed() {
  if (!reader_) return;
  reading_ = kReadingTicks;
  held_ = kHeldTicks;
  acted_ = false;
  left_ = page_;
}

void PageTitle::readerReads(std::string const& page) {
  if (reader_ && !page.empty()) left_ = page;
}

void PageTitle::playerActed() {
  acted_ = true;
  left_.clear();
  titleNames_ = false;
}

void PageTitle::tick() {
  if (reading_ > 0) --reading_;
  if (held_ > 0) --held_;
}

bool PageTitle::leftToReader(std::string const& line) {
  if (!reader_ || left_.empty() || line != left_) return false;
  left_.clear();
  return true;
}

}  // namespace orv::desktop
