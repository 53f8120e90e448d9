// The administration menu: offered to administrators only, the reports as a
// fresh list each time, and lifting bans and mutes by a typed name.

#include "lobby/admin_menu.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class AdminMenuTest : public AtTableTest {
 protected:
  // The administrator flag is set before the lobby is built anew over the parent. choose counts
  // from zero, so 5 is the sixth line. The last heard() drops what was said on the way in.
  AdminMenuTest() {
    client.admin = true;
    ctx.popTo(parent);
    ctx.push(makeCasinoMenu(ctx, parent, {}));
    lobby = top();
    top()->choose(ctx, 5);
    admin = top();
    heard();
  }
  void reports(json items) {
    receive({{"t", "reports"}, {"items", std::move(items)}});
    frame();
  }

  // Borrowed from the screen stack and compared only by address, to tell that this menu is on top.
  Screen* admin = nullptr;
};

TEST_F(AdminMenuTest, TheLobbyOffersItSixthToAnAdministrator) {
  // The constructor has already entered the administration menu, so the test steps back to the
  // lobby first.
  ctx.popTo(lobby);
  EXPECT_EQ(lines().size(), 8u);
  EXPECT_EQ(lines()[5], phrase("platform.casino_admin"));
  EXPECT_EQ(lines()[6], phrase("platform.casino_account"));
}

TEST_F(AdminMenuTest, ReportsAreAFreshListEachTimeAndBackReturnsHere) {
  EXPECT_EQ(shown().title, phrase("platform.casino_admin"));
  EXPECT_EQ(lines(), (Strings{phrase("platform.admin_reports"), phrase("platform.admin_unban"),
                              phrase("platform.admin_unmute"), phrase("platform.back")}));
  press(actions::Activate);
  EXPECT_EQ(sentTypes(), Strings{"reports"});
  // Choosing the line only sends the request; the page of reports opens when the answer arrives.
  EXPECT_EQ(top(), admin);
  reports(json::array());
  EXPECT_EQ(shown().title, phrase("platform.admin_reports"));
  EXPECT_EQ(lines(), Strings{phrase("platform.no_reports")});
  press(actions::Back);
  EXPECT_EQ(top(), admin);

  press(actions::Activate);
  // The second answer stands alone: two reports give two lines, without the earlier line that told
  // of none. An empty reason is shown as a phrase of its own.
  reports({{{"from", "Cy"}, {"name", "Bob"}, {"reason", ""}, {"days_ago", 2}},
           {{"from", "Dee"}, {"name", "Bob"}, {"reason", "spam"}, {"days_ago", 0}}});
  EXPECT_EQ(lines(), (Strings{phrase("platform.report_line", {Arg("from", "Cy"), Arg("name", "Bob"),
                                                              Arg("text", phrase("platform.no_reason")), Arg("n", 2)}),
                              phrase("platform.report_line",
                                     {Arg("from", "Dee"), Arg("name", "Bob"), Arg("text", "spam"), Arg("n", 0)})}));
  EXPECT_EQ(selectedLine(), 0);
}

// An empty name goes out as it is, with no refusal here, and lifting a mute is sent as a mute of 0
// minutes.
TEST_F(AdminMenuTest, BansAndMutesAreLiftedByTheNameAsTyped) {
  struct Case {
    int line;
    std::string name;
    json sent;
  } const cases[] = {
      {1, "Bob", {{"t", "unban"}, {"name", "Bob"}}},
      {1, "", {{"t", "unban"}, {"name", ""}}},
      {2, "Cy", {{"t", "mute"}, {"name", "Cy"}, {"minutes", 0}}},
  };
  for (auto const& c : cases) {
    top()->focus(ctx, c.line);
    press(actions::Select);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].title, phrase(c.line == 1 ? "platform.admin_unban" : "platform.admin_unmute"));
    EXPECT_EQ(forms[0].fields.at(0).label, phrase("platform.field_name"));
    EXPECT_EQ(forms[0].fields.at(0).value, "");
    answerForm(true, {c.name});
    EXPECT_EQ(takeSent(), (std::vector<json>{c.sent}));
  }
  receive({{"t", "moderated"}, {"name", "Cy"}, {"what", "unmute"}});
  frame();
  // The loop above never calls heard(), so lines spoken during the forms may come first; only the
  // last one is compared.
  EXPECT_EQ(heard().back(), phrase("platform.moderated_unmute", {Arg("name", "Cy")}));
}

}  // namespace
}  // namespace orv::test
