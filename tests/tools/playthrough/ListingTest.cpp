/*
 * Checks how parseListing turns a JSON description of a screen and its buttons into a Listing, and
 * how find and describe then read it. Accepted texts are followed field by field, from the hint,
 * drop target and busy state to the typing flag and change count. Refused texts must give an error
 * and leave the caller's Listing alone. The JSON is written inline, so no running game is needed.
 */
#include <gtest/gtest.h>

#include "tools/playthrough/Listing.h"

namespace playthrough {
namespace {

TEST(ListingTest, ReadsTheInspectorsJson)
{
    const std::string json =
        R"({"screen":"title","hint":"title.start","window":{"width":960,"height":640},)"
        R"("buttons":[{"name":"popup.ok","kind":"menu-item","x":10,"y":20,"width":31,"height":40},)"
        R"({"name":"title.start","kind":"widget","x":0,"y":0,"width":5,"height":5},)"
        R"({"name":"popup.ok","kind":"widget","x":500,"y":500,"width":5,"height":5}],"unnamed":0})";
    Listing listing;
    std::string error;
    ASSERT_TRUE(parseListing(json, listing, error)) << error;
    EXPECT_EQ(listing.screen, "title");
    EXPECT_EQ(listing.hint, "title.start");
    // Both buttons named popup.ok are kept; a repeated name is not an error and does not replace
    // the earlier entry.
    ASSERT_EQ(listing.buttons.size(), 3u);
    // The topmost of a name is the one a tap reaches.
    const Button* ok = listing.find("popup.ok");
    ASSERT_NE(ok, nullptr);
    // The first popup.ok gives 10 + 31 / 2 = 25, the half pixel dropped, and 20 + 40 / 2 = 40. The
    // second one, at 500, would give 502, so these numbers also show which of the two was found.
    EXPECT_EQ(ok->centreX(), 25);
    EXPECT_EQ(ok->centreY(), 40);
    EXPECT_EQ(listing.find("title.back"), nullptr);
    // Without a busy field (a game from before it), the screen counts as settled.
    EXPECT_EQ(listing.busy, "");
    EXPECT_FALSE(listing.typing);
    EXPECT_EQ(listing.describe(), "screen \"title\", settled, buttons: popup.ok title.start popup.ok");
    EXPECT_EQ(listing.drop, "");
}

TEST(ListingTest, ReadsWhereAHintedDragGoes)
{
    Listing listing;
    std::string error;
    ASSERT_TRUE(parseListing(R"({"screen":"formation","hint":"formation.roster.0","drop":"formation.tile.1.1",)"
                             R"("busy":null,"buttons":[]})",
                             listing, error))
        << error;
    EXPECT_EQ(listing.hint, "formation.roster.0");
    EXPECT_EQ(listing.drop, "formation.tile.1.1");
}

TEST(ListingTest, ReadsWhetherTheScreenHasSettled)
{
    Listing listing;
    std::string error;
    ASSERT_TRUE(parseListing(R"({"screen":"arena","hint":null,"busy":"transition","typing":false,"buttons":[]})",
                             listing, error))
        << error;
    EXPECT_EQ(listing.busy, "transition");
    EXPECT_EQ(listing.describe(), "screen \"arena\", busy (transition), buttons: none");

    // The same Listing is filled again on purpose: a null busy has to clear the "transition" left
    // by the first parse.
    ASSERT_TRUE(parseListing(R"({"screen":"arena","hint":null,"busy":null,"typing":true,"changes":4,"buttons":[]})",
                             listing, error))
        << error;
    EXPECT_EQ(listing.busy, "");
    EXPECT_TRUE(listing.typing);
    EXPECT_EQ(listing.describe(), "screen \"arena\", settled, typing, buttons: none");
    // A tap the game noted tells two listings apart that are otherwise the same.
    EXPECT_EQ(listing.changes, 4);
    Listing next = listing;
    ++next.changes;
    EXPECT_FALSE(next == listing);
}

TEST(ListingTest, RefusesWhatIsNotAListing)
{
    // In order: no text, JSON cut short, an array at the top, no screen, buttons that are not an
    // array, a button without height, one without name, and a fractional coordinate.
    const char* const cases[] = {
        "",
        "{\"screen\":\"title\",\"buttons\":[",
        "[]",
        R"({"buttons":[]})",
        R"({"screen":"title","buttons":{}})",
        R"({"screen":"title","buttons":[{"name":"a","x":1,"y":2,"width":3}]})",
        R"({"screen":"title","buttons":[{"x":1,"y":2,"width":3,"height":4}]})",
        R"({"screen":"title","buttons":[{"name":"a","x":1.5,"y":2,"width":3,"height":4}]})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        Listing listing;
        // A marker that shows whether a failed parse wrote to its output.
        listing.screen = "kept";
        std::string error;
        EXPECT_FALSE(parseListing(json, listing, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(listing.screen, "kept");
    }
    Listing listing;
    std::string error;
    EXPECT_FALSE(readListing("/nonexistent/buttons.json", listing, error));
}

} // namespace
} // namespace playthrough
