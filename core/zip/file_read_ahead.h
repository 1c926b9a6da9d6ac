#pragma once

// Part of the zip layer's implementation; not part of its interface.

#include "core/zip/warm_blocks.h"
#include <condition_variable>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::zipdetail {

// Reads a list of files one after the other on a thread of its own, with their CRCs, while the
// consumer is still busy with the files before: libzip copies an entry into the archive while
// the next one is read and checksummed. The consumer takes the files in their order; one it
// takes out of order, or leaves half read, is read by the consumer itself, as is every file
// after it.
class FileReadAhead final
{
public:
    struct File
    {
        std::string path;       // opened for the reading unless fd is given
        int fd = -1;            // the caller's open file: read from its start, never closed
        std::uint64_t size = 0; // what the file must hold
    };
    // How a file or a piece of it came: a libzip error code and the system's, 0 when read.
    struct Failure
    {
        int zipError = 0;
        int systemError = 0;
        explicit operator bool() const { return zipError != 0; }
    };
    struct Piece
    {
        const char *data = nullptr;
        std::size_t size = 0;
        std::uint32_t crc = 0; // of the file's content up to the end of this piece
        Failure failure;
    };

    FileReadAhead() = default;
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead &) = delete;
    FileReadAhead &operator=(const FileReadAhead &) = delete;

    // Before start(); gives the file's index.
    std::size_t add(File file);
    // Starts the reading; when no thread can start, every file is left to the consumer.
    void start();
    // Readies the memory a read-ahead reads into (warmBlocks).
    static void warmUp();

    // Whether file `index` comes from here: it is the next one and the reading still runs.
    // Then how its opening went (ZIP_ER_OPEN, ZIP_ER_CHANGED for another size, or ZIP_ER_READ).
    bool take(std::size_t index, Failure &opened);
    // The next piece of the file taken, which stays valid until the next call or done(); a
    // failed piece ends the file. Only while the file's content is not all given.
    Piece next();
    // The consumer is through with the file taken; if it left some of it, the reading stops.
    void done();

private:
    struct Item
    {
        WarmBytes bytes; // of kPieceBytes, of which size are read
        std::size_t size = 0;
        std::uint32_t crc = 0;
        Failure failure;
    };

    void readAll();
    // On the reading thread: false when the reading stops.
    bool readFile(std::size_t index);
    bool post(Item item);
    WarmBytes buffer();
    void stop();

    std::vector<File> m_files;
    std::thread m_reader;

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    std::vector<WarmBytes> m_spare;
    std::size_t m_aheadBytes = 0; // in m_items
    // The reading stops, or the consumer left it: what is left is the consumer's to read.
    bool m_stopping = false;
    bool m_finished = true;     // the reading thread posts nothing more
    std::size_t m_nextFile = 0; // that the consumer may take
    bool m_taken = false;
    std::uint64_t m_takenLeft = 0; // bytes of the file taken not given yet
    Item m_current;                // the piece the consumer holds
};

// Opens the file at `path`, unless `givenFd` is one open already, into `fd`, and checks that it
// holds `size` bytes: how that went (ZIP_ER_OPEN, ZIP_ER_READ when it cannot be examined,
// ZIP_ER_CHANGED for another size), alike whether the read-ahead or the consumer reads it. `fd`
// is -1 when nothing opened; an fd opened here is the caller's to close.
FileReadAhead::Failure openSizedFile(const std::string &path, int givenFd, std::uint64_t size,
                                     int &fd);

} // namespace tavrel::zipdetail
