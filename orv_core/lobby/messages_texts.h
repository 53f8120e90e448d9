#pragma once
// The texts of the host's messages view: the label of each contact and the
// lines of one conversation. Pure readers of the client.

#include <string>
#include <vector>

namespace orv {
struct Lang;
namespace net {
class OnlineClient;
struct Contact;
}  // namespace net
}  // namespace orv

namespace orv::messages {

struct Line {
  int level = 0;  // 0 a notice of the view, 1 written by the player, 2 by someone else
  std::string text;
};

std::string contactLabel(Lang const& lang, net::Contact const& contact);
// The conversation with `contact` ("" the casino chat, "#table" the table's);
// the client may be null.
std::vector<Line> lines(Lang const& lang, net::OnlineClient const* client, std::string const& contact);

}  // namespace orv::messages
