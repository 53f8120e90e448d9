// The host's messages view: the contacts with their labels, the lines of
// one conversation, and sending a chat line or a private message.

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "lobby/messages_texts.h"

namespace {

using orv::api::guarded;
using orv::api::textAt;
using orv::api::textOf;

}  // namespace

uint64_t orv_messages_revision(orv_handle* h) { return h && h->online ? h->online->revision : 0; }

// Refills two lists that share one index: label i belongs to contact i. The host calls this before
// reading names or labels, and again to see changes.
int orv_contact_count(orv_handle* h) {
  if (!h) return 0;
  h->contacts.clear();
  h->contactLabels.clear();
  return guarded("orv_contact_count", 0, [&] {
    // Without a client the casino chat is the only contact.
    auto contacts = h->online ? h->online->contacts() : std::vector<orv::net::Contact>{orv::net::Contact{}};
    // The labels are gathered in a local list and both lists are stored only at the end, so a
    // failure halfway leaves both empty, in step with the returned 0.
    std::vector<std::string> labels;
    for (auto const& contact : contacts) labels.push_back(orv::messages::contactLabel(h->lang, contact));
    h->contactLabels = std::move(labels);
    h->contacts = std::move(contacts);
    return static_cast<int>(h->contacts.size());
  });
}

char const* orv_contact_name(orv_handle* h, int i) { return h ? textAt(h->contacts, i, &orv::net::Contact::name) : ""; }

char const* orv_contact_label(orv_handle* h, int i) { return h ? textAt(h->contactLabels, i) : ""; }

void orv_open_conversation(orv_handle* h, char const* name) {
  if (!h || !h->online) return;
  guarded("orv_open_conversation", [&] { h->online->openConversation(textOf(name)); });
}

// The lines stay those of the conversation counted last: orv_message_level and orv_message_text
// take no name and read this one list.
int orv_message_count(orv_handle* h, char const* name) {
  if (!h) return 0;
  h->messageLines.clear();
  return guarded("orv_message_count", 0, [&] {
    h->messageLines = orv::messages::lines(h->lang, h->online.get(), textOf(name));
    return static_cast<int>(h->messageLines.size());
  });
}

// Level 0 is also the answer for a missing handle or line, so it alone does not prove that a line
// exists.
int orv_message_level(orv_handle* h, int i) {
  auto const* line = h ? orv::api::at(h->messageLines, i) : nullptr;
  return line ? line->level : 0;
}

char const* orv_message_text(orv_handle* h, int i) {
  return h ? textAt(h->messageLines, i, &orv::messages::Line::text) : "";
}

// An empty text is dropped before anything is sent. The recipient picks the channel: none means
// the casino chat, "#table" the table, and another name a private message to that name.
void orv_send_message(orv_handle* h, char const* to, char const* text) {
  if (!h || !text || !*text || !h->online) return;
  guarded("orv_send_message", [&] {
    std::string const recipient = textOf(to);
    std::string const said = textOf(text);
    if (recipient.empty()) {
      h->online->say(said);
    } else if (recipient == "#table") {
      h->online->tableSay(said);
    } else {
      h->online->tell(recipient, said);
    }
  });
}

// Having an online client is not enough for 1: the handle must count as signed in.
int orv_online(orv_handle* h) { return h && orv::api::signedIn(*h) ? 1 : 0; }
