/*
 * Fills the track card's two dropdowns from view models and checks their entries, their current
 * index and the callbacks that a choice triggers. Both lists have a fixed first entry,
 * "Unassigned" or "Artist's Name", which stands for an empty id, and both can hold entries that
 * cannot be chosen. An empty string and an empty optional therefore mean different things
 * throughout: the first selects entry 0, the second selects nothing. Choices are made by opening
 * the real lists, and one test applies new params from inside the callback.
 */
#include "app/screens/editor/properties/track_properties.h"

#include "property_cards_test_support.h"

#include <QLabel>

namespace tavrel {
namespace {

using testing::clickEntry;
using testing::openList;

// Gives the track two different titles, so a list that reads "Juliet" and not "Public Juliet"
// proves that the internal title is used.
TrackOrDividerViewModel trackRow(const std::string &uid, const std::string &internalTitle)
{
    TrackOrDividerViewModel row;
    row.type = TrackOrDividerViewModelType::track;
    row.track = std::make_shared<const TrackModel>(
        TrackModel{TrackRef{uid}, "Public " + internalTitle, internalTitle});
    return row;
}

// Sets only the divider part of the row. Its uid is of the same kind as a track's, which lets a
// test check that a divider is not matched as a track.
TrackOrDividerViewModel dividerRow(const std::string &uid, const std::string &title)
{
    TrackOrDividerViewModel row;
    row.type = TrackOrDividerViewModelType::divider;
    TrackIndexDivider divider;
    divider.uid = uid;
    divider.title = title;
    row.divider = divider;
    return row;
}

class TrackPropertiesTest : public testing::CardTest
{
protected:
    void SetUp() override
    {
        card = new TrackProperties;
        showCard(card);
    }

    // By default the field id is the empty string, which means the artist's name; std::nullopt
    // means that the selection is mixed.
    TrackPropertiesViewModel params(std::optional<TrackRef> ref,
                                    std::optional<std::string> fieldId = std::string(),
                                    std::vector<SubtitleFieldModel> fields = {})
    {
        TrackPropertiesViewModel p;
        p.trackRef = std::move(ref);
        p.subtitleFieldId = std::move(fieldId);
        p.subtitleFields = std::move(fields);
        // "Unassigned" comes first in the dropdown, so a row sits one index later there than here:
        // t1 is at 2, t2 at 3, the divider d2 at 4 and t3 at 5.
        p.trackViewModels = {dividerRow("d1", "Leads"), trackRow("t1", "Juliet"),
                             trackRow("t2", "Romeo"), dividerRow("d2", "Chorus"),
                             trackRow("t3", "Nurse")};
        p.showTextDisplay = true;
        p.onTrackChanged = [this](const TrackRef &r) { calls.push_back("track '" + r.uid + "'"); };
        p.onSubtitleFieldChanged = [this](const std::string &id) {
            calls.push_back("field '" + id + "'");
        };
        return p;
    }

    static std::vector<SubtitleFieldModel> twoFields()
    {
        return {{"f1", "Understudy of"}, {"f2", "Hometown"}};
    }

    QComboBox *role() const { return card->roleDropdown(); }
    QComboBox *display() const { return card->textDisplayDropdown(); }

    TrackProperties *card = nullptr;
};

TEST_F(TrackPropertiesTest, RoleListIsUnassignedThenTheRowsInOrderWithDividersUnselectable)
{
    card->apply(params(TrackRef{"t1"}));
    EXPECT_EQ(entriesOf(role()),
              (QStringList{"Unassigned", "Leads", "Juliet", "Romeo", "Chorus", "Nurse"}));
    // One value per entry of the list checked above; the two false ones are the dividers "Leads"
    // and "Chorus".
    const bool choosable[] = {true, false, true, true, false, true};
    for (int i = 0; i < role()->count(); ++i) {
        SCOPED_TRACE(role()->itemText(i).toStdString());
        EXPECT_EQ(canChoose(role(), i), choosable[i]);
    }
    EXPECT_FALSE(role()->itemIcon(0).isNull()) << "the person-off icon";

    auto *label = testing::shown<QLabel>(card, QStringLiteral("trackProperties.roleLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Track"));
    // Vertical positions grow downwards, so the label stands below the dropdown.
    EXPECT_GT(label->geometry().top(), role()->geometry().top());

    // A renamed track and a removed divider reach the list.
    TrackPropertiesViewModel renamed = params(TrackRef{"t1"});
    renamed.trackViewModels = {trackRow("t1", "Juliet Capulet"), trackRow("t3", "Nurse")};
    card->apply(renamed);
    EXPECT_EQ(entriesOf(role()), (QStringList{"Unassigned", "Juliet Capulet", "Nurse"}));
    EXPECT_EQ(role()->currentText(), QStringLiteral("Juliet Capulet"));
}

TEST_F(TrackPropertiesTest, RoleDropdownShowsTheCommonRoleMatchedByUid)
{
    struct Row
    {
        const char *what;
        std::optional<TrackRef> ref;
        int index;
    };
    // Index -1 leaves the dropdown without a current entry. That is the result for mixed roles and
    // also for a uid that no track has, so a stale reference is not passed off as "Unassigned".
    const Row rows[] = {
        {"the empty ref is unassigned", TrackRef{""}, 0},
        {"a track", TrackRef{"t2"}, 3},
        {"different roles", std::nullopt, -1},
        {"a track that is gone", TrackRef{"t9"}, -1},
        {"a divider's uid is no track", TrackRef{"d2"}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        card->apply(params(row.ref));
        EXPECT_EQ(role()->currentIndex(), row.index);
    }
}

TEST_F(TrackPropertiesTest, ChoosingAnEntrySendsItsRefAndDividersCannotBeChosen)
{
    card->apply(params(TrackRef{"t1"}));
    ASSERT_TRUE(choose(role(), 5));
    EXPECT_EQ(take(), (testing::Calls{"track 't3'"}));

    ASSERT_TRUE(choose(role(), 0));
    EXPECT_EQ(take(), (testing::Calls{"track ''"})) << "Unassigned unbinds";

    ASSERT_TRUE(openList(role()));
    EXPECT_FALSE(clickEntry(role(), 4, QApplication::doubleClickInterval() + 300))
        << "a divider is no choice";
    // Closing the list with Escape must not report a choice either, which the empty log below
    // confirms.
    closeList(role());
    EXPECT_TRUE(take().empty());
}

TEST_F(TrackPropertiesTest, AChoiceComesBackAsNewParamsFromInsideTheCallback)
{
    // Both callbacks call apply while the dropdown is still reporting the choice, so the card has
    // to cope with its lists being refilled at that moment. They start from card->params(), which
    // carries the callbacks and the fields over into the next state.
    TrackPropertiesViewModel p = params(TrackRef{"t1"}, std::string(), twoFields());
    p.onTrackChanged = [&](const TrackRef &ref) {
        TrackPropertiesViewModel next = card->params();
        next.trackRef = ref;
        // The show's role list may change in the same step.
        next.trackViewModels.push_back(trackRow("t4", "Tybalt"));
        card->apply(next);
    };
    p.onSubtitleFieldChanged = [&](const std::string &id) {
        TrackPropertiesViewModel next = card->params();
        next.subtitleFieldId = id;
        card->apply(next);
    };
    card->apply(p);

    ASSERT_TRUE(choose(role(), 3));
    EXPECT_EQ(role()->currentText(), QStringLiteral("Romeo"));
    // "Unassigned", the five rows from params() and the track added in the callback make seven.
    EXPECT_EQ(role()->count(), 7);
    // Entry 1 is the separator, so the first field is at index 2.
    ASSERT_TRUE(choose(display(), 2));
    EXPECT_EQ(display()->currentText(), QStringLiteral("Understudy of"));
}

TEST_F(TrackPropertiesTest, TextDisplayListsTheArtistsNameASeparatorAndTheFields)
{
    card->apply(params(TrackRef{"t1"}, std::string(), twoFields()));
    ASSERT_NE(testing::shown(card, QStringLiteral("trackProperties.textDisplay")), nullptr);
    EXPECT_EQ(entriesOf(display()),
              (QStringList{"Artist's Name", "", "Understudy of", "Hometown"}));
    // The separator is an entry of its own with an empty text, and it takes up an index although
    // it cannot be chosen.
    EXPECT_FALSE(canChoose(display(), 1));
    EXPECT_EQ(display()->itemData(1).toString(), QStringLiteral("divider"));
    EXPECT_FALSE(display()->itemIcon(0).isNull()) << "the theatre masks";
    auto *label = testing::shown<QLabel>(card, QStringLiteral("trackProperties.textDisplayLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Text Display"));

    // With the name at 0 and the separator at 1, index 3 is the second field, f2.
    ASSERT_TRUE(choose(display(), 3));
    EXPECT_EQ(take(), (testing::Calls{"field 'f2'"}));

    // Without fields there is nothing to set apart.
    card->apply(params(TrackRef{"t1"}, std::string("f1")));
    EXPECT_EQ(entriesOf(display()), (QStringList{"Artist's Name"}));

    // Without an artist-name element there is no text display at all.
    TrackPropertiesViewModel roleOnly = params(TrackRef{"t1"}, std::nullopt, twoFields());
    // The two fields are still passed, so it is not a lack of fields that hides the dropdown and
    // its label.
    roleOnly.showTextDisplay = false;
    card->apply(roleOnly);
    EXPECT_EQ(testing::shown(card, QStringLiteral("trackProperties.textDisplay")), nullptr);
    EXPECT_EQ(testing::shown(card, QStringLiteral("trackProperties.textDisplayLabel")), nullptr);
}

TEST_F(TrackPropertiesTest, TextDisplayChoiceAndEnabledState)
{
    struct Row
    {
        const char *what;
        std::optional<std::string> fieldId;
        bool withFields;
        QString shown;
        bool enabled;
    };
    // The dropdown is disabled only in the first row, where the artist's name is current and there
    // is nothing else to go to. With a mixed or deleted field it stays enabled even without
    // fields, because choosing the name is then still a change. The last row uses the separator's
    // item data as a field id, which a plain search through the item data would find.
    const Row rows[] = {
        {"the name, no fields to choose", std::string(), false, "Artist's Name", false},
        {"the name, fields to choose", std::string(), true, "Artist's Name", true},
        {"a field", std::string("f1"), true, "Understudy of", true},
        {"mixed", std::nullopt, true, "", true},
        {"mixed, no fields", std::nullopt, false, "", true},
        {"a deleted field", std::string("gone"), true, "", true},
        {"a deleted field, no fields left", std::string("gone"), false, "", true},
        {"the separator's value is no field", std::string("divider"), true, "", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        card->apply(params(TrackRef{"t1"}, row.fieldId,
                           row.withFields ? twoFields() : std::vector<SubtitleFieldModel>{}));
        EXPECT_EQ(display()->currentText(), row.shown);
        // The separator's text is empty too, so the text alone cannot tell "nothing selected" from
        // "separator selected"; the index can.
        EXPECT_EQ(display()->currentIndex() >= 0, !row.shown.isEmpty());
        EXPECT_EQ(display()->isEnabled(), row.enabled);
    }
}

TEST_F(TrackPropertiesTest, ADeletedFieldLetsTheUserGoBackToTheArtistsName)
{
    card->apply(params(TrackRef{"t1"}, std::string("gone")));
    ASSERT_TRUE(display()->isEnabled());
    // The name is the only entry here, but it is not the current one, so choosing it counts as a
    // change and sends the empty id.
    ASSERT_TRUE(choose(display(), 0));
    EXPECT_EQ(take(), (testing::Calls{"field ''"}));
}

TEST_F(TrackPropertiesTest, DropdownsWithoutCallbackAreDisabled)
{
    // Passes two fields so that the missing callback is the only reason for the text display to be
    // disabled.
    TrackPropertiesViewModel p = params(TrackRef{"t1"}, std::string(), twoFields());
    p.onTrackChanged = {};
    p.onSubtitleFieldChanged = {};
    card->apply(p);
    EXPECT_FALSE(role()->isEnabled());
    EXPECT_FALSE(display()->isEnabled());
    // A click on the disabled dropdown must not open its list.
    click(role());
    EXPECT_FALSE(role()->view()->isVisible());
}

} // namespace
} // namespace tavrel
