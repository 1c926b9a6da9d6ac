/*
 * Checks how show archives are accepted or refused, at two levels: the worker call, which takes
 * raw bytes and replies with a reason and message, and the storage calls, which take bytes or a
 * path and add a known-format flag and a log line. Small helpers build archives in memory, and the
 * same bytes are written to a temporary file so that both routes can be compared. A refusal comes
 * back as an ordinary result, while a file that cannot be opened or a manifest that cannot be
 * parsed throws. The backup manifest lookup is tested last, on top of the same rules.
 */
#include "core/models/json_fields.h"
#include "core/storage/showfile_validation.h"
#include "core/storage/storage.h"
#include "core/zip/zip_reader.h"
#include "storage_test_support.h"

#include <nlohmann/json.hpp>

namespace tavrel::testing {
namespace {

// Starts from the valid manifest and lets the callback change the parsed object in place, so a
// test departs from a good manifest only in the fields it touches.
QByteArray manifestWith(const std::function<void(Json &)> &edit)
{
    Json manifest = json::parseDocument(manifestJson().toStdString());
    edit(manifest);
    return QByteArray::fromStdString(json::dump(manifest));
}

// Only the manifest entry follows the deflate flag. The default matters to
// showfileWithDamagedManifest, which has to find the manifest's text verbatim inside the archive.
QByteArray showfileWithManifest(const QByteArray &manifest, bool deflate = false)
{
    return makeRawArchive({{"headshots/a.jpg", sampleBytes(1)},
                           {"manifest.json", manifest, deflate},
                           {"showdata.json", "{}"}});
}

// An archive whose two entries carry one name: written under distinct names, then renamed in
// the local headers and the central directory alike.
QByteArray archiveWithDuplicateManifest()
{
    QByteArray bytes =
        makeRawArchive({{"manifest.json", manifestJson()}, {"manifest.jsoX", manifestJson()}});
    // Both names are 13 characters long, so the replacement shifts nothing and the lengths and
    // offsets recorded in the archive still hold. Names of unequal length would break the archive
    // in a different way from the one wanted here.
    bytes.replace("manifest.jsoX", "manifest.json");
    return bytes;
}

// A manifest entry whose stored bytes no longer match its CRC.
QByteArray showfileWithDamagedManifest()
{
    const QByteArray manifest = manifestJson();
    QByteArray bytes = showfileWithManifest(manifest);
    // This search works because the manifest is stored uncompressed. With a deflated entry it
    // would give -1, and the flip below would land on an unrelated byte.
    const qsizetype at = bytes.indexOf(manifest);
    // Flipping one bit always changes the byte (an 'a', 0x61, becomes 'A', 0x41) but keeps the
    // length, so the archive's structure stays intact and just the checksum disagrees.
    bytes[at + manifest.size() / 2] = char(bytes[at + manifest.size() / 2] ^ 0x20);
    return bytes;
}

// One refused archive with what both levels must report for it. The worker is held to the reason
// and message, and storage to the reason, the format flag and the log line.
struct RefusalRow
{
    const char *label;
    QByteArray bytes;
    ShowfileValidationFailReason reason;
    std::string message; // the worker's message, or its start where the zip layer's text follows
    // False for bytes that are not a zip archive and for a version that is too new; true for the
    // other refusals, damaged archives included.
    bool isKnownFormat;
    // Text that stands directly before the worker's message in the log. It is matched literally,
    // so the spacing around the colon counts and differs between rows.
    std::string logPrefix;
};

class ShowfileValidationTest : public StorageTest
{
};

TEST_F(ShowfileValidationTest, EachRefusalHasItsReasonMessageAndLogLine)
{
    using Reason = ShowfileValidationFailReason;
    const std::string encoding =
        "File encoding does not match that of a Zip file. Exception Message: ";
    const std::string damaged =
        "The archive is damaged and its manifest cannot be read. Exception Message: ";
    const std::string rejecting = "Rejecting showfile, reason : ";
    // The oversized row holds the cap plus 10 spaces and then "{}", 12 bytes too many. Leading
    // spaces are legal JSON, so size is the sole reason to refuse it, and deflating keeps the
    // archive itself small.
    const std::vector<RefusalRow> rows{
        {"not a zip archive", "just some text, no archive", Reason::incorrectEncoding, encoding,
         false, "Unzipper Rejected showfile, reason: "},
        {"zero bytes", QByteArray(), Reason::incorrectEncoding, encoding, false,
         "Unzipper Rejected showfile, reason: "},
        // Damaged archives are invalid files, not files of a newer version.
        {"two entries named manifest.json", archiveWithDuplicateManifest(), Reason::manifestInvalid,
         damaged, true, rejecting},
        {"manifest.json and ./manifest.json",
         makeRawArchive({{"manifest.json", manifestJson()}, {"./manifest.json", manifestJson()}}),
         Reason::manifestInvalid, damaged, true, rejecting},
        {"encrypted manifest",
         makeRawArchive({{"manifest.json", manifestJson(), true, false, "secret"}}),
         Reason::manifestInvalid, damaged, true, rejecting},
        {"manifest failing its CRC", showfileWithDamagedManifest(), Reason::manifestInvalid,
         damaged, true, rejecting},
        {"manifest inflating past its cap",
         showfileWithManifest(QByteArray(int(kMaxManifestBytes) + 10, ' ') + "{}", true),
         Reason::manifestInvalid, damaged, true, rejecting},
        {"manifest only inside a folder", makeRawArchive({{"show/manifest.json", manifestJson()}}),
         Reason::manifestMissing, "No file matching the manifest found in archive.", true,
         "Rejecting showfile, reason : "},
        {"zero-byte manifest", showfileWithManifest(QByteArray()), Reason::manifestMissing,
         "Manifest file is empty.", true, "Rejecting showfile, reason : "},
        {"manifest holding null", showfileWithManifest("null"), Reason::manifestInvalid,
         "Json decoding of the manifest file returned null.", true,
         "Rejecting showfile, reason : "},
        {"manifest holding an array", showfileWithManifest("[1, 2]"), Reason::manifestInvalid,
         "Conversion from rawManifest map to ManifestModel threw an exception.", true,
         "Rejecting showfile, reason : "},
        {"manifest without fileVersion",
         showfileWithManifest(manifestWith([](Json &m) { m.erase("fileVersion"); })),
         Reason::manifestInvalid,
         "Conversion from rawManifest map to ManifestModel threw an exception.", true,
         "Rejecting showfile, reason : "},
        {"wrong validation text and version 5", showfileWithManifest(manifestWith([](Json &m) {
             // Two faults at once fix the order of the checks: the validation key must be judged
             // before the version, or this row would report incompatiableFileVersion as the next
             // one does.
             m["validationKey"] = "some-other-application-file";
             m["fileVersion"] = 5;
         })),
         Reason::manifestInvalid, "Manifest validation key is not correct.", true,
         "Rejecting showfile, reason : "},
        {"version 5", showfileWithManifest(manifestJson(5)), Reason::incompatiableFileVersion,
         "Manifest file version is greater then Maximum allowed file version.", false,
         "Rejecting showfile, reason: "},
    };
    for (const RefusalRow &row : rows) {
        SCOPED_TRACE(row.label);
        // The worker's full reply is kept because its message, including any text from the zip
        // layer, is looked for again in storage's log line below.
        const ShowfileValidationWorkerResult reply = await(validateShowfileOffThread(row.bytes));
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.reason, row.reason) << toString(reply.reason);
        EXPECT_FALSE(reply.manifest);
        // Rows ending this way hold only the start of the message, so the prefix is compared and
        // something must follow it. The other rows must match in full.
        if (row.message.ends_with("Exception Message: ")) {
            EXPECT_TRUE(reply.message.starts_with(row.message)) << reply.message;
            EXPECT_GT(reply.message.size(), row.message.size()) << "the zip layer's text follows";
        } else {
            EXPECT_EQ(reply.message, row.message);
        }

        // The same from the file itself.
        const fs::path file = temporaryDirectory() / "refused.tavrel";
        writeBytes(file, row.bytes);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "from the file" : "from the bytes");
            // Made anew for each pass and before the call, so the tail is in place when the
            // refusal is logged.
            const LogTail log;
            const ShowfileValidationResult result =
                await(fromFile ? storage().validateShowfile(file)
                               : storage().validateShowfile(row.bytes));
            EXPECT_FALSE(result.isValid);
            EXPECT_EQ(result.isKnownFormat, row.isKnownFormat);
            EXPECT_EQ(result.reason, row.reason) << toString(result.reason);
            EXPECT_FALSE(result.manifest);
            EXPECT_TRUE(log.contains("[WARNING] "));
            EXPECT_TRUE(log.contains("[STORAGE] " + row.logPrefix + reply.message)) << log.text();
        }
    }
}

// A missing file throws, unlike unreadable content, which gives a result with a reason.
TEST_F(ShowfileValidationTest, AShowFileThatCannotBeReadIsAnError)
{
    EXPECT_THROW(await(storage().validateShowfile(temporaryDirectory() / "missing.tavrel")),
                 ZipError);
}

TEST_F(ShowfileValidationTest, NotAZipArchiveCarriesTheZipLayersText)
{
    const ShowfileValidationWorkerResult reply =
        await(validateShowfileOffThread(QByteArray("plain text")));
    try {
        // The same text is opened directly to obtain the zip layer's own wording, so the expected
        // message is not hard-coded. FAIL is reached only if no exception is thrown.
        ZipReader::fromBytes("plain text");
        FAIL() << "plain text opened as an archive";
    } catch (const ZipError &error) {
        EXPECT_EQ(reply.message,
                  std::string("File encoding does not match that of a Zip file. Exception "
                              "Message: ") +
                      error.what());
    }
}

TEST_F(ShowfileValidationTest, CurrentAndOlderVersionsAreValid)
{
    // 4 is the upper edge, since version 5 is refused above; 1 stands for an older file.
    for (std::int64_t version : {4, 1}) {
        SCOPED_TRACE(version);
        const LogTail log;
        const QByteArray bytes = showfileWithManifest(manifestJson(version), true);
        writeBytes(temporaryDirectory() / "valid.tavrel", bytes);
        const ShowfileValidationResult result = await(storage().validateShowfile(bytes));
        EXPECT_TRUE(result.isValid);
        const ShowfileValidationResult fromFile =
            await(storage().validateShowfile(temporaryDirectory() / "valid.tavrel"));
        EXPECT_TRUE(fromFile.isValid);
        // Ends the test here if there is no manifest, before the next line dereferences it.
        ASSERT_TRUE(fromFile.manifest);
        EXPECT_EQ(fromFile.manifest->fileVersion, version);
        EXPECT_TRUE(result.isKnownFormat);
        EXPECT_EQ(result.reason, ShowfileValidationFailReason::none);
        ASSERT_TRUE(result.manifest);
        EXPECT_EQ(result.manifest->fileVersion, version);
        EXPECT_EQ(result.manifest->showId, "show-1");
        EXPECT_EQ(result.manifest->validationKey, std::string(kManifestValidationKey));
        EXPECT_FALSE(log.contains("Rejecting"));
    }
}

TEST_F(ShowfileValidationTest, ManifestThatIsNotJsonOrNotUtf8IsAnError)
{
    // The first text breaks off after a key; the second is a quoted string whose bytes 0xFF and
    // 0xFE can never occur in UTF-8. Both fail while being parsed and so throw, whereas null or an
    // array parses well and is refused with a reason.
    for (const QByteArray &manifest :
         {QByteArray("{\"fileVersion\": "), QByteArray("\"\xff\xfe\"")}) {
        SCOPED_TRACE(manifest.toStdString());
        EXPECT_THROW(await(storage().validateShowfile(showfileWithManifest(manifest))),
                     JsonReadError);
    }
}

TEST_F(ShowfileValidationTest, ReasonsHaveTheirTextForm)
{
    EXPECT_EQ(toString(ShowfileValidationFailReason::none), "ShowfileValidationFailReason.none");
    EXPECT_EQ(toString(ShowfileValidationFailReason::incompatiableFileVersion),
              "ShowfileValidationFailReason.incompatiableFileVersion");
    EXPECT_EQ(toString(ShowfileValidationFailReason::incorrectEncoding),
              "ShowfileValidationFailReason.incorrectEncoding");
}

// The steps share one backup path and depend on their order: first no file, then a refused one,
// then a valid one that overwrites it. Absent and refused both give an empty result without
// throwing.
TEST_F(ShowfileValidationTest, BackupManifestOnlyForAValidBackupFile)
{
    EXPECT_FALSE(await(storage().getBackupFileManifest())) << "no backup file";

    writeBytes(storage().getBackupFile(), showfileWithManifest(manifestJson(5)));
    EXPECT_FALSE(await(storage().getBackupFileManifest())) << "refused backup file";

    writeBytes(storage().getBackupFile(), showfileWithManifest(manifestJson(4)));
    const std::optional<ManifestModel> manifest = await(storage().getBackupFileManifest());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->fileName, "Tonight");
}

} // namespace
} // namespace tavrel::testing
