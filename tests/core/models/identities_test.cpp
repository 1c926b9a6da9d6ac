/*
 * Checks that actor and track refs compare by uid alone and that generated uids are well-formed
 * and differ between calls.
 */
#include "core/models/get_uid.h"
#include "core/models/identities.h"

#include <gtest/gtest.h>

#include <regex>
#include <unordered_set>

using namespace tavrel;

TEST(Identities, SpecialActorRefs)
{
    EXPECT_TRUE(ActorRef::blank().isBlank());
    EXPECT_TRUE(ActorRef::cut().isCut());
    EXPECT_TRUE(ActorRef::unassigned().isUnassigned());
    EXPECT_EQ(ActorRef{"CUT"}, ActorRef::cut());
    EXPECT_FALSE(ActorRef{"x"}.isBlank());
}

TEST(Identities, EqualityAndHashByUid)
{
    std::unordered_set<TrackRef> set{TrackRef{"a"}, TrackRef{"a"}, TrackRef{"b"}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(GetUid, IsLowercaseVersion4Uuid)
{
    const std::string uid = getUid();
    // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, the UUID
    // variant bits.
    EXPECT_TRUE(std::regex_match(
        uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << uid;
    EXPECT_NE(uid, getUid());
}
