/*
 * Checks how version texts, update manifests and package file names are read. SemanticVersion
 * parses and orders the version texts, UpdateManifestModel turns JSON into fields and derives a
 * file name and a download URL from its path, and LocalUpdatePackageModel gets a version from the
 * name of a package on disk. Most tests walk through a table of inputs, with SCOPED_TRACE naming
 * the input that failed. The tests share no state and can run in any order.
 */
#include "app/updates/semantic_version.h"
#include "app/updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrel {
namespace {

TEST(SemanticVersionTest, OrdersByNumbersNotByText)
{
    struct Case
    {
        const char *lower;
        const char *higher;
    };
    // As text, 1.9.3 would sort after 1.10.0 and beta.2 after beta.11, because '9' and '2' are
    // greater than '1'. The hyphenated rows hold the precedence rules of Semantic Versioning: a
    // prerelease comes before its release, and a numeric identifier before an alphabetic one.
    for (const Case &c : {Case{"1.9.3", "1.10.0"}, Case{"1.2.5", "2.0.0"}, Case{"0.9.99", "0.10.0"},
                          Case{"1.10.0-beta.2", "1.10.0"}, Case{"1.10.0-beta.2", "1.10.0-beta.11"},
                          Case{"1.10.0-alpha", "1.10.0-beta"}, Case{"1.0.0-1", "1.0.0-alpha"}}) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        const auto lower = SemanticVersion::parse(c.lower);
        const auto higher = SemanticVersion::parse(c.higher);
        // Stops the test here if either text was refused, since the next lines dereference both
        // optionals.
        ASSERT_TRUE(lower && higher);
        EXPECT_LT(*lower, *higher);
        EXPECT_GT(*higher, *lower);
    }
    // Build metadata does not count.
    EXPECT_EQ(*SemanticVersion::parse("1.10.0+42"), *SemanticVersion::parse("1.10.0"));
}

TEST(SemanticVersionTest, RefusesWhatIsNoSemanticVersion)
{
    // The wrong forms include two or four number groups, a leading v, a leading zero, a leading
    // blank and a hyphen with nothing after it.
    for (const char *text :
         {"", "1.10", "1.10.0.1", "v1.10.0", "01.2.3", " 1.2.3", "1.2.3-", "latest", "1.2.x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SemanticVersion::parse(text));
    }
}

TEST(UpdateManifestTest, ReadsTheFieldsByTheirRules)
{
    const UpdateManifestModel manifest = UpdateManifestModel::fromJson(
        R"({"platform":"linux","version":"1.10.0","releaseDate":"2026-11-02T10:00:00.000Z",)"
        R"("checksum":"ABC","downloadPath":"releases/linux/tavrel-orvant_1_10_0.deb",)"
        R"("downloadSize":1234})");
    EXPECT_EQ(manifest.platform, "linux");
    EXPECT_EQ(manifest.version, "1.10.0");
    EXPECT_EQ(manifest.releaseDate, QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(manifest.checksum, "ABC");
    EXPECT_EQ(manifest.downloadSize, 1234);
    // Only the last segment of downloadPath counts: releases/linux/ is dropped, and the URL is the
    // given base address plus that name.
    EXPECT_EQ(manifest.packageFileName(), "tavrel-orvant_1_10_0.deb");
    EXPECT_EQ(manifest.getDownloadUrl("https://updates.example/base").toString().toStdString(),
              "https://updates.example/base/tavrel-orvant_1_10_0.deb");

    // Written back in key order, it reads the same.
    const std::string json = manifest.toJson();
    // Position 1 is right behind the opening brace. A plain nlohmann::json object sorts its keys
    // and would put checksum first, so these two checks fail if the field order is lost.
    EXPECT_EQ(json.find("\"platform\""), 1u);
    EXPECT_LT(json.find("\"releaseDate\""), json.find("\"checksum\""));
    EXPECT_EQ(UpdateManifestModel::fromJson(json), manifest);

    // Two keys are null and two are missing; both cases end in an empty text or 0. Only
    // releaseDate has to be there.
    const UpdateManifestModel sparse = UpdateManifestModel::fromJson(
        R"({"version":null,"releaseDate":"2026-11-02T10:00:00Z","downloadSize":null})");
    EXPECT_EQ(sparse.platform, "");
    EXPECT_EQ(sparse.version, "");
    EXPECT_EQ(sparse.checksum, "");
    EXPECT_EQ(sparse.downloadSize, 0);
}

TEST(UpdateManifestTest, RefusesUnreadableDocuments)
{
    // The last three rows carry a valid date, so that only the wrong type of the other field can
    // cause the refusal: a fraction, a text for a number and a number for a text.
    for (const char *text :
         {"", "not json", "[]", R"({"version":"1.0.0"})", R"({"releaseDate":"yesterday"})",
          R"({"releaseDate":"2026-11-02T10:00:00Z","downloadSize":1.5})",
          R"({"releaseDate":"2026-11-02T10:00:00Z","downloadSize":"12"})",
          R"({"releaseDate":"2026-11-02T10:00:00Z","version":110})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(UpdateManifestModel::fromJson(text), UpdateManifestError);
    }
}

TEST(UpdateManifestTest, TakesOnlyAPlainFileNameFromTheDownloadPath)
{
    struct Case
    {
        const char *downloadPath;
        std::optional<std::string> name;
    };
    // The query is cut off and percent escapes are decoded, so a separator hidden in an escape has
    // to be noticed: "..%2F..%2Fevil_1_2_3.deb" has no slash after the first one as written, but
    // decodes to "../../evil_1_2_3.deb". %5C hides a backslash in the same way.
    for (const Case &c : {
             Case{"tavrel-orvant_1_10_0.deb", "tavrel-orvant_1_10_0.deb"},
             Case{"https://cdn.example/a/b/tavrel-orvant_1_10_0.deb?x=1",
                  "tavrel-orvant_1_10_0.deb"},
             Case{"a/tavrel%20orvant_1_10_0.deb", "tavrel orvant_1_10_0.deb"},
             Case{"releases/", std::nullopt},
             Case{"", std::nullopt},
             Case{"releases/..", std::nullopt},
             Case{"releases/.", std::nullopt},
             Case{"releases/..%2F..%2Fevil_1_2_3.deb", std::nullopt},
             Case{"releases/..%5Cevil_1_2_3.deb", std::nullopt},
         }) {
        SCOPED_TRACE(c.downloadPath);
        UpdateManifestModel manifest;
        manifest.downloadPath = c.downloadPath;
        EXPECT_EQ(manifest.packageFileName(), c.name);
        // Without a usable name there must be no usable URL either.
        EXPECT_EQ(manifest.getDownloadUrl("https://updates.example/base").isValid(),
                  c.name.has_value());
    }
}

TEST(LocalUpdatePackageTest, ReadsTheVersionFromThreeGroupsInTheName)
{
    const LocalUpdatePackageModel package =
        LocalUpdatePackageModel::fromPath("/u/update/tavrel-orvant_1_4_2.deb");
    EXPECT_EQ(package.version, *SemanticVersion::parse("1.4.2"));
    EXPECT_EQ(package.manifestFilePath, "/u/update/tavrel-orvant_1_4_2.json");
    // A group may have a leading zero here, although SemanticVersion::parse refuses "01.2.3": 07
    // is read as 7.
    EXPECT_EQ(LocalUpdatePackageModel::fromPath("/u/orvant_2_10_07.pkg").version,
              *SemanticVersion::parse("2.10.7"));

    // No number groups, two groups, four groups, and dots in place of underscores.
    for (const char *name :
         {"/u/package.pkg", "/u/orvant_1_4.deb", "/u/orvant_1_4_2_9.msix", "/u/orvant-1.4.2.deb"}) {
        SCOPED_TRACE(name);
        try {
            LocalUpdatePackageModel::fromPath(name);
            ADD_FAILURE() << "read a version";
        } catch (const PackageNameError &error) {
            // rfind with position 0 can match only at the start, so this asks for the prefix and
            // leaves the rest of the message open.
            EXPECT_EQ(std::string(error.what())
                          .rfind("Invalid file naming scheme. File name does "
                                 "not match the prescribed versioning "
                                 "schema. ",
                                 0),
                      0u);
        }
    }
}

} // namespace
} // namespace tavrel
