/*
 * Records spoken lines as a flat list of levelled, time-stamped entries and renders them as an
 * HTML outline. Headings and messages are appended through push, so nesting exists only in their
 * order and level. Two flags shared by the recording calls decide whether a message needs an
 * outside heading first.
 */
#include "speech/history.h"

#include <algorithm>
#include <ctime>

namespace orv {
namespace {

std::string clockTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  return buf;
}

// Enough for text inside elements and attribute values in double quotes.
std::string escape(std::string const& s) {
  // One pass over the input, so the ampersand of a replacement is not escaped again: "<&" gives
  // "&lt;&amp;".
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Trimming ignores levels, so a heading can go while its messages stay.
void History::push(int level, std::string const& text) {
  entries.push_back(Entry{level, text, clockTime()});
  ++count;
  while (entries.size() > maxEntries) entries.pop_front();
}

void History::game(std::string const& title) {
  inGame = true;
  // Cleared here, not in leave(), so the first message after this game opens a new outside
  // heading.
  outsideOpen = false;
  push(1, title);
}

void History::part(std::string const& title) {
  if (inGame) push(2, title);
}

void History::message(std::string const& text) {
  if (text.empty()) return;
  if (!inGame && !outsideOpen) {
    outsideOpen = true;
    push(1, "");
  }
  push(3, text);
}

void History::leave() { inGame = false; }

std::string History::gameTitle(Lang const&, std::string const& name) { return name; }

std::string History::shown(Lang const& lang, Entry const& e) {
  // The outside phrase is looked up when shown, so it follows the language passed in.
  std::string text = e.level == 1 && e.text.empty() ? lang.get("platform.history_outside") : e.text;
  return text + " " + e.time;
}

std::string History::element(Lang const& lang, Entry const& e) {
  std::string n = std::to_string(std::clamp(e.level, 1, 3));
  return "<h" + n + ">" + escape(shown(lang, e)) + "</h" + n + ">";
}

std::string History::html(Lang const& lang, std::string const& script) const {
  std::string page = "<!DOCTYPE html>\n<html lang=\"" + escape(lang.code) +
                     "\"><head><meta charset=\"utf-8\"><title>" +
                     escape(lang.get("platform.view_history")) +
                     "</title><style>body{font-family:'Segoe UI',sans-serif;font-size:1.1em;margin:1em}"
                     "h1,h2,h3{margin:.4em 0}h1{font-size:1.3em}h2{font-size:1.1em;margin-left:1em}"
                     "h3{font-size:1em;font-weight:normal;margin-left:2em}</style></head><body>"
                     "<div id=\"m\">\n";
  for (Entry const& e : entries) page += element(lang, e) + "\n";
  page += "</div>";
  // Added unescaped, since entities are not decoded inside a script element, and after the
  // entries, so they exist when it runs.
  if (!script.empty()) page += "<script>" + script + "</script>";
  page += "</body></html>\n";
  return page;
}

}  // namespace orv
